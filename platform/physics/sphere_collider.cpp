/*
 * Turns the collider into a Bullet sphere, using absolute values so that mirrored scales work:
 * radius 0.5 under scale (1, -3, 2) becomes 1.5.
 */
#include "platform/physics/sphere_collider.h"

#include "platform/physics/built_shape.h"

namespace platform {

void SphereCollider::BuildShape(BuiltShape& out, Vector3 scale) const {
  const Vector3 s = glm::abs(scale);
  out.Add<btSphereShape>(std::abs(radius.Get()) * std::max({s.x, s.y, s.z}));
}

}  // namespace platform
