/*
 * A frame either adds to the count or acts on a count already full, so the end comes a frame after
 * the last addition, and a paused end is retried each frame.
 */
#include "combat/destroy_timer.h"

#include "core/networking.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/time/clock.h"

void DestroyTimer::Awake() { no = GetComponent<platform::NetworkObject>(); }

void DestroyTimer::Update() {
  if (no && !Networking::isHost()) return;
  if (seconds == -1) {
    GetWorld().Destroy(*this);
    return;
  }
  if (seconds > elapsed) {
    elapsed += platform::Time::DeltaTime();
    return;
  }
  if (paused) return;
  if (Disable) {
    gameObject().SetActive(false);
    elapsed = 0;
  } else {
    GetWorld().Destroy(gameObject());
  }
}
