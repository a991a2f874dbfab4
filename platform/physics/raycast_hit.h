// What a ray or sweep query found.
#pragma once

#include "platform/base/math.h"
#include "platform/object/ref.h"

namespace platform {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vector3 point{0};
  Vector3 normal{0};
  float distance = 0;
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the collider's rigidbody, if it has one
  Ref<Transform> transform;  // the rigidbody's transform, else the collider's
};

// Whether a query reports trigger colliders.
enum class QueryTriggers { Include, Ignore };

}  // namespace platform
