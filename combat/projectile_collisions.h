// What launched and thrown objects need of their collisions: they pass through the player they came
// from (his avatar, head and held weapon included, since they start out inside them), and, moving
// several centimetres a physics step, they are found touching something only once they have sunk
// into it, so they take the point where their path met its surface.
#pragma once

#include "platform/base/math.h"

namespace platform {
class GameObject;
struct Collision;
}  // namespace platform

// The projectile's collider ignores collisions with every collider of `body` and below it.
void IgnoreBody(platform::GameObject& projectile, const platform::GameObject* body);
// The same for the local player's avatar and first-person rig.
void IgnoreLocalPlayer(platform::GameObject& projectile);

// The last two physics steps of a projectile's path.
class ProjectilePath {
 public:
  // Each physics step, before the simulation.
  void Step(platform::Vector3 position) {
    start_ = last_;
    last_ = position;
  }
  // Where the path to `projectile`'s position first met what `collision` touched; its position when
  // the path does not meet it.
  platform::Vector3 SurfacePoint(const platform::GameObject& projectile, const platform::Collision& collision) const;

 private:
  platform::Vector3 start_{0};
  platform::Vector3 last_{0};
};
