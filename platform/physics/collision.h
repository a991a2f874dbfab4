// A contact between two colliders, as OnCollisionEnter/Stay/Exit receive it. Seen from the receiver:
// `collider` and `rigidbody` are the other side, normals point from the other side toward the receiver.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/object/ref.h"

namespace platform {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
  Vector3 point{0};
  Vector3 normal{0};
  float separation = 0;  // negative while the shapes overlap
};

struct Collision {
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
  Ref<Collider> thisCollider;
  std::vector<ContactPoint> contacts;
  // Velocity of the other side relative to the receiver at the first contact point.
  Vector3 relativeVelocity{0};
  // The impulse the solver applied to resolve the contact in the last step.
  Vector3 impulse{0};

  GameObject* gameObject() const;
};

}  // namespace platform
