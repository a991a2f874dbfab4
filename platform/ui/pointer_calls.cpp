/*
 * Runs the stored calls in list order on press and release, passing the object's name for use in
 * warnings.
 */
#include "platform/ui/pointer_calls.h"

#include "platform/object/game_object.h"

namespace platform {

void PointerCalls::OnPointerDown(const PointerEventData&) {
  for (const MethodCall& call : onDown) call.Invoke(gameObject().Name());
}

void PointerCalls::OnPointerUp(const PointerEventData&) {
  for (const MethodCall& call : onUp) call.Invoke(gameObject().Name());
}

}  // namespace platform
