/*
 * Turns box, capsule, hull and mesh colliders into one growing triangle list in world space.
 * Convex shapes are cut into triangles with no fixed winding and go through AddFacing, which turns
 * each one away from a point inside the shape and gives it three vertices of its own. A mesh need
 * not be convex, so it keeps its given winding unless its scale mirrors it, and its triangles
 * share vertices. Calls append, so one object can gather several shapes until Clear empties both
 * lists.
 */
#include "platform/nav/collider_triangles.h"

#include "platform/physics/convex_hull.h"

#include <array>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Enough that a standing agent finds a walkable top: the two bands nearest a pole lean less than
// the agent's 45 degrees.
constexpr int kSegments = 16;
constexpr int kBandsPerCap = 4;

}  // namespace

void ColliderTriangles::Clear() {
  vertices.clear();
  indices.clear();
}

// The cross product points out of the shape when a, b, c already wind the right way; otherwise b
// and c trade places. The inside point must lie within the convex shape, or faces would turn
// inward.
void ColliderTriangles::AddFacing(Vector3 a, Vector3 b, Vector3 c, Vector3 inside) {
  const Vector3 normal = glm::cross(b - a, c - a);
  // The poles of a tessellated cap and a sphere's empty middle band have no area and no side.
  if (glm::dot(normal, normal) <= std::numeric_limits<float>::min()) return;
  const bool outward = glm::dot(normal, (a + b + c) / 3.0f - inside) >= 0;
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, outward ? b : c, outward ? c : b});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void ColliderTriangles::AddBox(Vector3 center, Quaternion rotation, Vector3 half) {
  std::array<Vector3, 8> corners;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the signs: corner 5 is binary 101, so +X, -Y, +Z. kFaces relies on this
    // numbering.
    const Vector3 sign((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
    corners[static_cast<std::size_t>(i)] = center + rotation * (sign * half);
  }
  // Each face's corners in order around it: -X, +X, -Y, +Y, -Z, +Z.
  constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (const auto& f : kFaces) {
    const auto corner = [&](int k) { return corners[static_cast<std::size_t>(f[k])]; };
    AddFacing(corner(0), corner(1), corner(2), center);
    AddFacing(corner(0), corner(2), corner(3), center);
  }
}

void ColliderTriangles::AddCapsule(Vector3 center, Quaternion rotation, float radius, float straight, int axis) {
  // Built along Y, then turned onto its axis.
  const Quaternion onAxis = axis == 0   ? glm::angleAxis(glm::radians(-90.0f), Vector3(0, 0, 1))
                            : axis == 2 ? glm::angleAxis(glm::radians(90.0f), Vector3(1, 0, 0))
                                        : Identity();
  const Quaternion frame = rotation * onAxis;
  // Rings from the bottom pole to the top one; the equator twice, at each end of the straight part.
  std::vector<std::array<Vector3, kSegments>> rings;
  for (int cap = 0; cap < 2; ++cap) {
    const float shift = (cap == 0 ? -0.5f : 0.5f) * straight;
    for (int band = 0; band <= kBandsPerCap; ++band) {
      // Latitude runs from -90 to 0 degrees in the first cap and from 0 to 90 in the second, in
      // steps of 22.5: cap 0, band 1 gives 90 * (0 + 1 - 4) / 4 = -67.5.
      const float latitude = glm::radians(90.0f * static_cast<float>(cap * kBandsPerCap + band - kBandsPerCap) /
                                          static_cast<float>(kBandsPerCap));
      const float across = radius * std::cos(latitude);
      const float up = radius * std::sin(latitude) + shift;
      auto& ring = rings.emplace_back();
      for (int k = 0; k < kSegments; ++k) {
        const float around = glm::radians(360.0f * static_cast<float>(k) / kSegments);
        ring[static_cast<std::size_t>(k)] =
            center + frame * Vector3(across * std::cos(around), up, across * std::sin(around));
      }
    }
  }
  for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
    for (std::size_t k = 0; k < kSegments; ++k) {
      const std::size_t next = (k + 1) % kSegments;
      AddFacing(rings[r][k], rings[r][next], rings[r + 1][next], center);
      AddFacing(rings[r][k], rings[r + 1][next], rings[r + 1][k], center);
    }
  }
}

void ColliderTriangles::AddHull(std::span<const Vector3> points, Vector3 position, Quaternion rotation) {
  const ConvexHull hull = ConvexHull::Of(points);
  // Without vertices the mean below would divide by zero.
  if (hull.vertices.empty()) return;
  std::vector<Vector3> placed;
  Vector3 inside(0);
  for (Vector3 v : hull.vertices) {
    placed.push_back(position + rotation * v);
    inside += placed.back();
  }
  // The mean of a convex hull's vertices lies within it, which is what AddFacing needs.
  inside /= static_cast<float>(placed.size());
  for (std::size_t t = 0; t + 2 < hull.triangles.size(); t += 3) {
    AddFacing(placed[static_cast<std::size_t>(hull.triangles[t])], placed[static_cast<std::size_t>(hull.triangles[t + 1])],
              placed[static_cast<std::size_t>(hull.triangles[t + 2])], inside);
  }
}

void ColliderTriangles::AddMesh(std::span<const Vector3> points, std::span<const std::uint32_t> triangles,
                                Vector3 position, Quaternion rotation, Vector3 scale) {
  // Taken before the new points go in: the mesh's indices count from zero and must be shifted past
  // the shapes already held.
  const int base = static_cast<int>(vertices.size());
  for (Vector3 p : points) vertices.push_back(position + rotation * (p * scale));
  // An odd number of negative factors mirrors: (-1, 1, 1) does, while (-1, -1, 1) is only a half
  // turn.
  const bool mirrored = scale.x * scale.y * scale.z < 0;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const int a = base + static_cast<int>(triangles[i]);
    const int b = base + static_cast<int>(triangles[i + 1]);
    const int c = base + static_cast<int>(triangles[i + 2]);
    indices.insert(indices.end(), {a, mirrored ? c : b, mirrored ? b : c});
  }
}

}  // namespace platform
