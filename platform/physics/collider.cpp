/*
 * Ties a collider to its world's physics: enabling registers it, disabling takes it out, and a
 * field change in between marks it for rebuilding.
 */
#include "platform/physics/collider.h"

#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

Rigidbody* Collider::AttachedRigidbody() const {
  // The search starts at the collider's own object and climbs, so the nearest active rigidbody
  // wins and a disabled one is passed over.
  for (const Transform* t = &transform(); t; t = t->Parent()) {
    for (Rigidbody* rigidbody : t->gameObject().GetComponents<Rigidbody>()) {
      if (rigidbody->IsActiveAndEnabled()) return rigidbody;
    }
  }
  return nullptr;
}

Bounds Collider::GetBounds() const {
  PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>();
  // Without physics, or while disabled, the answer is a zero-size box at the object's position.
  return physics && IsActiveAndEnabled() ? physics->BoundsOf(*this) : Bounds{transform().Position(), Vector3(0)};
}

void Collider::OnEnable() {
  GetWorld().GetSystem<PhysicsWorld>().Register(*this);
  registered_ = true;
}

void Collider::OnDisable() {
  registered_ = false;
  if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->Unregister(*this);
}

void Collider::FieldChanged() {
  if (registered_) GetWorld().GetSystem<PhysicsWorld>().Bullet().MarkChanged(*this);
}

}  // namespace platform
