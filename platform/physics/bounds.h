// An axis-aligned box in world space, as colliders report their extent.
#pragma once

#include "platform/base/math.h"

namespace platform {

struct Bounds {
  Vector3 center{0};
  Vector3 size{0};

  Vector3 Extents() const { return size * 0.5f; }
  Vector3 Min() const { return center - Extents(); }
  Vector3 Max() const { return center + Extents(); }
  bool Contains(Vector3 p) const {
    const Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }
};

}  // namespace platform
