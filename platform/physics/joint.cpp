#include "platform/physics/joint.h"

#include <algorithm>

#include "platform/object/world.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/physics_world.h"

namespace platform {

void Joint::OnEnable() {
  GetWorld().GetSystem<PhysicsWorld>().Bullet().Add(*this);
  registered_ = true;
}

void Joint::OnDisable() {
  registered_ = false;
  if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->Bullet().Remove(*this);
}

void Joint::FieldChanged() {
  if (registered_) GetWorld().GetSystem<PhysicsWorld>().Bullet().MarkChanged(*this);
}

std::unique_ptr<btTypedConstraint> FixedJoint::Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                     const btTransform& frameB) const {
  auto joint = std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
  // Bullet's default correction lets a loaded fixed joint sag visibly; pull it back harder.
  for (int axisIndex = 0; axisIndex < 6; ++axisIndex) joint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axisIndex);
  return joint;
}

std::unique_ptr<btTypedConstraint> HingeJoint::Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                     const btTransform& frameB) const {
  // Bullet's hinge turns about the frames' Z axis; ours are built along X.
  const btTransform toZ(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
  auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA * toZ, frameB * toZ);
  if (useLimits) hinge->setLimit(std::min(minAngle, maxAngle) * kDegToRad, std::max(minAngle, maxAngle) * kDegToRad);
  return hinge;
}

std::unique_ptr<btTypedConstraint> CharacterJoint::Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                         const btTransform& frameB) const {
  auto joint = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
  // Bullet's twist range is symmetric; take the wider side so no authored pose is forced.
  const float twist = std::max(std::abs(lowTwistLimit), std::abs(highTwistLimit));
  joint->setLimit(std::abs(swing1Limit) * kDegToRad, std::abs(swing2Limit) * kDegToRad, twist * kDegToRad);
  return joint;
}

}  // namespace platform
