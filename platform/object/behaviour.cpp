/*
 * Keeps a behaviour's enabled flag in step with its registration in the world, and passes
 * coroutine calls to the world's scheduler under the component's instance id.
 */
#include "platform/object/behaviour.h"

#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace platform {

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (IsBeingDestroyed() || !awoken_) return;
  World& world = GetWorld();
  if (enabled) {
    world.Wake(*this);
  } else if (!enabled && live_) {
    // The flag drops before OnDisable runs, so IsActiveAndEnabled already reads false inside that
    // callback.
    live_ = false;
    world.Unregister(*this);
    OnDisable();
  }
}

bool Behaviour::IsSceneUnloading() const { return GetWorld().IsSceneUnloading(gameObject().Scene()); }

RoutineId Behaviour::StartCoroutine(Routine routine) {
  if (!gameObject().ActiveInHierarchy() || IsBeingDestroyed()) return 0;
  return GetWorld().Routines().Start(InstanceId(), std::move(routine));
}

void Behaviour::StopCoroutine(RoutineId id) { GetWorld().Routines().Stop(id); }

void Behaviour::StopAllCoroutines() { GetWorld().Routines().StopOwner(InstanceId()); }

}  // namespace platform
