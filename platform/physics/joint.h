// The base of joints between this object's rigidbody and a connected one (or the world when none).
// The anchor and axis are in this object's frame; the connected side's anchor is where the anchor
// is when the joint is first simulated. A joint whose load passes its break force is destroyed.
// A new connected body rebuilds the joint; the other settings are taken when it is first simulated.
#pragma once

#include <limits>
#include <memory>

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/object/watched.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace platform {

class Rigidbody;

class Joint : public Behaviour, public FieldWatcher {
 public:
  static constexpr float kUnbreakable = std::numeric_limits<float>::infinity();

  Watched<Ref<Rigidbody>> connectedBody{this, nullptr};
  Vector3 anchor{0};
  Vector3 axis{1, 0, 0};
  float breakForce = kUnbreakable;
  float breakTorque = kUnbreakable;
  bool enableCollision = false;

  // The Bullet constraint; frames have their X axis along `axis`.
  virtual std::unique_ptr<btTypedConstraint> Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                   const btTransform& frameB) const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void FieldChanged() override;

 private:
  bool registered_ = false;
};

// Holds the two bodies together as one.
class FixedJoint : public Joint {
 public:
  std::unique_ptr<btTypedConstraint> Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                           const btTransform& frameB) const override;
};

// Turns about `axis` only, between `minAngle` and `maxAngle` degrees when `useLimits` is set.
class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  float minAngle = -45;
  float maxAngle = 45;

  std::unique_ptr<btTypedConstraint> Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                           const btTransform& frameB) const override;
};

// A ball joint for ragdoll limbs: twist about `axis` within the twist limits, swing away from it
// within the swing limits (degrees).
class CharacterJoint : public Joint {
 public:
  float lowTwistLimit = -20;
  float highTwistLimit = 70;
  float swing1Limit = 40;
  float swing2Limit = 40;

  std::unique_ptr<btTypedConstraint> Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                           const btTransform& frameB) const override;
};

}  // namespace platform
