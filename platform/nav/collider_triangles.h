// World-space triangles of one collider's shape, wound clockwise seen from outside (the game's
// left-handed convention): what the navigation mesh is baked from.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/math.h"

namespace platform {

class ColliderTriangles {
 public:
  std::vector<Vector3> vertices;
  std::vector<int> indices;  // three per triangle

  void Clear();
  void AddBox(Vector3 center, Quaternion rotation, Vector3 half);
  // A capsule along the frame's axis (0 X, 1 Y, 2 Z) with `straight` between the caps' centres; a
  // sphere when `straight` is 0.
  void AddCapsule(Vector3 center, Quaternion rotation, float radius, float straight, int axis);
  // The convex hull of points given in the object's frame at its scale.
  void AddHull(std::span<const Vector3> points, Vector3 position, Quaternion rotation);
  // Triangles as given, only placed: a mirroring scale turns their winding back the right way round.
  void AddMesh(std::span<const Vector3> points, std::span<const std::uint32_t> triangles, Vector3 position,
               Quaternion rotation, Vector3 scale);

 private:
  // Convex shapes are generated in any order and wound here, away from a point inside them.
  void AddFacing(Vector3 a, Vector3 b, Vector3 c, Vector3 inside);
};

}  // namespace platform
