// A sphere of `radius` around `center`; a non-uniform scale uses its largest axis.
#pragma once

#include "platform/physics/collider.h"

namespace platform {

class SphereCollider : public Collider {
 public:
  Vector3 center{0};
  float radius = 0.5f;

  ShapeKey Key() const override { return {center.x, center.y, center.z, radius, 0, 0}; }
  void BuildShape(BuiltShape& out, Vector3 scale) const override;
  Vector3 Offset(Vector3 scale) const override { return center * scale; }
};

}  // namespace platform
