// A simulated body: it moves its object's transform, and the colliders on its object and below it
// form its shape. A kinematic body is moved by its transform or MovePosition and pushes others.
#pragma once

#include <optional>

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/watched.h"

namespace platform {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes a body may not move along or turn about.
enum RigidbodyConstraints : int {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// How the transform of a simulated body shows it between physics steps: where the last step left
// it, or a pose blended between the last two steps for the frame's time (drawn without judder at
// any frame rate, one step behind). Either way the body itself and Position() are the simulated pose.
enum class RigidbodyInterpolation { None, Interpolate };

// Its fields are watched: assigning one marks the body for the physics to refresh before the next
// step or query.
class Rigidbody : public Behaviour, public FieldWatcher {
 public:
  Watched<float> mass{this, 1.0f};
  Watched<float> drag{this, 0.0f};
  Watched<float> angularDrag{this, 0.05f};
  Watched<bool> useGravity{this, true};
  Watched<bool> isKinematic{this, false};
  Watched<int> constraints{this, kFreezeNone};
  Watched<RigidbodyInterpolation> interpolation{this, RigidbodyInterpolation::None};

  Vector3 Velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 AngularVelocity() const;  // radians per second
  void SetAngularVelocity(Vector3 w);
  // In the object's frame; by default the object's origin.
  Vector3 CenterOfMass() const { return centerOfMass_.value_or(Vector3(0)); }
  void SetCenterOfMass(Vector3 local) {
    centerOfMass_ = local;
    FieldChanged();
  }
  void ResetCenterOfMass() {
    centerOfMass_.reset();
    FieldChanged();
  }
  Vector3 WorldCenterOfMass() const;
  Vector3 Position() const;
  Quaternion Rotation() const;
  Vector3 GetPointVelocity(Vector3 worldPoint) const;

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
  // Pushes away from `center`, weaker linearly with distance up to `radius` (none beyond it; a radius
  // of 0 reaches everywhere at full force). `upwardsModifier` moves the centre down for the
  // direction only, so bodies are thrown upwards.
  void AddExplosionForce(float force, Vector3 center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // A kinematic body arrives there by the next physics step, pushing what is in its way; any
  // other body is placed there.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void FieldChanged() override;

 private:
  friend class BulletWorld;
  bool registered_ = false;
  std::optional<Vector3> centerOfMass_;
  std::optional<Vector3> movePosition_;
  std::optional<Quaternion> moveRotation_;
};

}  // namespace platform
