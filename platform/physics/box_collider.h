// A box of `size` around `center`, in the object's frame.
#pragma once

#include "platform/physics/collider.h"

namespace platform {

class BoxCollider : public Collider {
 public:
  Vector3 center{0};
  Vector3 size{1};

  ShapeKey Key() const override { return {center.x, center.y, center.z, size.x, size.y, size.z}; }
  void BuildShape(BuiltShape& out, Vector3 scale) const override;
  Vector3 Offset(Vector3 scale) const override { return center * scale; }
};

}  // namespace platform
