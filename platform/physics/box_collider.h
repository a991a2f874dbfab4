// A box of `size` around `center`, in the object's frame.
#pragma once

#include "platform/physics/collider.h"

namespace platform {

class BoxCollider : public Collider {
 public:
  Watched<Vector3> center{this, Vector3(0)};
  Watched<Vector3> size{this, Vector3(1)};

  ShapeKey Key() const override {
    const Vector3 c = center, s = size;
    return {c.x, c.y, c.z, s.x, s.y, s.z};
  }
  void BuildShape(BuiltShape& out, Vector3 scale) const override;
  Vector3 Offset(Vector3 scale) const override { return center.Get() * scale; }
};

}  // namespace platform
