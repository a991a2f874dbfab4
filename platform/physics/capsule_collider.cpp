/*
 * Builds a Bullet capsule along the chosen local axis from the collider's radius, height and
 * scale, using Y when the direction is out of range.
 */
#include "platform/physics/capsule_collider.h"

#include "platform/base/log.h"
#include "platform/physics/built_shape.h"

namespace platform {

void CapsuleCollider::BuildShape(BuiltShape& out, Vector3 scale) const {
  if (direction < 0 || direction > 2) {
    Log::Limited(LogLevel::Error, "capsule-direction", "CapsuleCollider direction must be 0, 1 or 2; using 1 (Y)");
  }
  const int axis = direction < 0 || direction > 2 ? 1 : direction;
  const Vector3 s = glm::abs(scale);
  const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  const float r = std::abs(radius.Get()) * across;
  // Bullet's height is the straight part between the caps.
  const float straight = std::max(std::abs(height.Get()) * s[axis] - 2 * r, 0.0f);
  if (axis == 0) {
    out.Add<btCapsuleShapeX>(r, straight);
  } else if (axis == 1) {
    out.Add<btCapsuleShape>(r, straight);
  } else {
    out.Add<btCapsuleShapeZ>(r, straight);
  }
}

}  // namespace platform
