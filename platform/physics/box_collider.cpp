#include "platform/physics/box_collider.h"

#include "platform/physics/built_shape.h"
#include "platform/physics/bullet_math.h"

namespace platform {

void BoxCollider::BuildShape(BuiltShape& out, Vector3 scale) const {
  const Vector3 half = glm::abs(size.Get() * scale) * 0.5f;
  auto* box = out.Add<btBoxShape>(ToBt(half));
  // Bullet keeps its margin inside the box; a thin plate needs a margin thinner than itself.
  box->setMargin(std::min(box->getMargin(), 0.25f * std::min({half.x, half.y, half.z})));
}

}  // namespace platform
