// A snapshot of world-space triangles with their bounds, as a surface selected them at its build.
#pragma once

#include <vector>

#include "platform/base/math.h"

namespace platform {

struct NavTriangles {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> indices;     // three per triangle
  Vector3 min{0};
  Vector3 max{0};

  bool Empty() const { return indices.empty(); }
  void Add(Vector3 a, Vector3 b, Vector3 c);
};

}  // namespace platform
