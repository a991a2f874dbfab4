// A capsule of `radius` and total `height` (caps included) along the axis `direction` (0 X, 1 Y, 2 Z).
#pragma once

#include "platform/physics/collider.h"

namespace platform {

class CapsuleCollider : public Collider {
 public:
  Vector3 center{0};
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  ShapeKey Key() const override {
    return {center.x, center.y, center.z, radius, height, static_cast<float>(direction)};
  }
  void BuildShape(BuiltShape& out, Vector3 scale) const override;
  Vector3 Offset(Vector3 scale) const override { return center * scale; }
};

}  // namespace platform
