// The convex hull of a point cloud, as the physics builds convex mesh colliders from it.
#pragma once

#include <span>
#include <vector>

#include "platform/base/math.h"

namespace platform {

struct ConvexHull {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three vertex indices each, in no particular winding

  static ConvexHull Of(std::span<const Vector3> points);
};

}  // namespace platform
