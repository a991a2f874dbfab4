/*
 * Keeps a wheel in the Bullet world while it is enabled and reports its pose: the simulated one
 * once there is one, the plain transform until then.
 */
#include "platform/physics/wheel_collider.h"

#include "platform/object/world.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/physics_world.h"

namespace platform {

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  if (posePosition_) {
    position = *posePosition_;
    rotation = poseRotation_;
    return;
  }
  position = transform().TransformPoint(center);
  rotation = transform().Rotation();
}

void WheelCollider::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().Bullet().Add(*this); }

void WheelCollider::OnDisable() {
  if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->Bullet().Remove(*this);
  // Clears the last simulated state, so a disabled wheel reads as still and ungrounded and its
  // pose follows the transform again.
  rpm_ = 0;
  hit_.reset();
  posePosition_.reset();
}

}  // namespace platform
