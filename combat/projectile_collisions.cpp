/*
 * Keeps a projectile from colliding with chosen bodies and works out where its path first met a
 * surface. The pairs to ignore are set up once, from the colliders a body has at that moment, so
 * one added to it later still collides. SurfacePoint depends on its owner having called Step
 * before each simulation step.
 */
#include "combat/projectile_collisions.h"

#include "core/network_player.h"
#include "core/player_controller.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"

void IgnoreBody(platform::GameObject& projectile, const platform::GameObject* body) {
  auto* own = projectile.GetComponent<platform::Collider>();
  if (!own || !body) return;
  auto& physics = projectile.GetWorld().GetSystem<platform::PhysicsWorld>();
  for (platform::Collider* theirs : body->GetComponentsInChildren<platform::Collider>(true)) {
    physics.IgnoreCollision(*own, *theirs);
  }
}

void IgnoreLocalPlayer(platform::GameObject& projectile) {
  const NetworkPlayer* avatar = PlayerController::GetLocalNetPlayer();
  IgnoreBody(projectile, avatar ? &avatar->gameObject() : nullptr);
  const PlayerController* rig = PlayerController::instance.Get().Get();
  IgnoreBody(projectile, rig ? &rig->gameObject() : nullptr);
}

platform::Vector3 ProjectilePath::SurfacePoint(const platform::GameObject& projectile,
                                               const platform::Collision& collision) const {
  const platform::Vector3 now = projectile.transform().Position();
  // With 0 and then 1 recorded by Step and the body now at 2, the stretch searched runs from 0 to
  // 2.
  const platform::Vector3 path = now - start_;
  const float length = glm::length(path);
  if (length < 1e-4f) return now;
  auto& physics = projectile.GetWorld().GetSystem<platform::PhysicsWorld>();
  for (const platform::RaycastHit& hit :
       physics.RaycastAll(start_, path, length, platform::Layers::kAll, platform::QueryTriggers::Ignore)) {
    // Other colliders crossed on the way are skipped; if the ray misses the touched one, the
    // current position is returned.
    if (hit.collider == collision.collider) return hit.point;
  }
  return now;
}
