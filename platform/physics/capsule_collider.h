// A capsule of `radius` and total `height` (caps included) along the axis `direction` (0 X, 1 Y, 2 Z).
#pragma once

#include "platform/physics/collider.h"

namespace platform {

class CapsuleCollider : public Collider {
 public:
  Watched<Vector3> center{this, Vector3(0)};
  Watched<float> radius{this, 0.5f};
  Watched<float> height{this, 2.0f};
  Watched<int> direction{this, 1};

  ShapeKey Key() const override {
    const Vector3 c = center;
    return {c.x, c.y, c.z, radius, height, static_cast<float>(direction.Get())};
  }
  void BuildShape(BuiltShape& out, Vector3 scale) const override;
  Vector3 Offset(Vector3 scale) const override { return center.Get() * scale; }
};

}  // namespace platform
