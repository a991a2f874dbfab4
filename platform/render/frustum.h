// The six planes of a camera's view, for skipping what it cannot see.
#pragma once

#include <array>

#include "platform/base/math.h"
#include "platform/base/bounds.h"

namespace platform {

class Frustum {
 public:
  // From a matrix that takes world points to OpenGL clip space.
  explicit Frustum(const Matrix4x4& worldToClip);
  bool Intersects(const Bounds& box) const;

 private:
  std::array<Vector4, 6> planes_;  // xyz inward normal, w offset
};

}  // namespace platform
