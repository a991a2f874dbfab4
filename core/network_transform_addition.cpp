/*
 * Switches interpolation off on waking and on again from a coroutine that rechecks its transform
 * after the 0.1-second wait.
 */
#include "core/network_transform_addition.h"

#include "platform/object/game_object.h"

void NetworkTransformAddition::Awake() {
  no = GetComponent<platform::NetworkTransform>();
  if (!no) return;
  no->Interpolate = false;
  StartCoroutine(WaitInterpolate());
}

platform::Routine NetworkTransformAddition::WaitInterpolate() {
  co_await platform::WaitSeconds(0.1);
  if (no) no->Interpolate = true;
}
