// A wheel of a vehicle body: a suspension ray from the wheel's centre downwards, a spring and damper,
// motor and brake torque, steering and tyre grip, simulated by Bullet's raycast vehicle on the
// rigidbody above it. Its state (rpm, ground hit, pose) is read after each physics step.
#pragma once

#include <optional>

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"

namespace platform {

class Collider;
class Rigidbody;

struct JointSpring {
  float spring = 35000;     // newtons per metre of compression
  float damper = 4500;      // newtons per metre per second
  float targetPosition = 0.5f;  // where the spring rests along the suspension: 0 extended, 1 compressed
};

// Grip of a tyre in one direction: the friction coefficient is extremumValue * stiffness.
struct WheelFrictionCurve {
  float extremumValue = 1;
  float stiffness = 1;
};

struct WheelHit {
  Vector3 point{0};
  Vector3 normal{0};
  Ref<Collider> collider;
  float forwardSlip = 0;   // 0 while the tyre grips along its heading, towards 1 as it slides
  float sidewaysSlip = 0;  // sideways speed of the tyre over the ground, metres per second
  float force = 0;         // suspension force, newtons
};

class WheelCollider : public Behaviour {
 public:
  Vector3 center{0};
  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction;
  WheelFrictionCurve sidewaysFriction;
  float motorTorque = 0;  // newton metres, positive drives forward
  float brakeTorque = 0;
  float steerAngle = 0;   // degrees about the vehicle's up axis, positive turns right

  float Rpm() const { return rpm_; }
  bool IsGrounded() const { return hit_.has_value(); }
  std::optional<WheelHit> GetGroundHit() const { return hit_; }
  // Where the wheel's model belongs: on the suspension, steered and spun.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class BulletVehicles;
  float rpm_ = 0;
  std::optional<WheelHit> hit_;
  std::optional<Vector3> posePosition_;
  Quaternion poseRotation_{1, 0, 0, 0};
};

}  // namespace platform
