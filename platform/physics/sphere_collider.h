// A sphere of `radius` around `center`; a non-uniform scale uses its largest axis.
#pragma once

#include "platform/physics/collider.h"

namespace platform {

class SphereCollider : public Collider {
 public:
  Watched<Vector3> center{this, Vector3(0)};
  Watched<float> radius{this, 0.5f};

  ShapeKey Key() const override {
    const Vector3 c = center;
    return {c.x, c.y, c.z, radius, 0, 0};
  }
  void BuildShape(BuiltShape& out, Vector3 scale) const override;
  Vector3 Offset(Vector3 scale) const override { return center.Get() * scale; }
};

}  // namespace platform
