#include "platform/physics/convex_hull.h"

#include <LinearMath/btConvexHullComputer.h>

namespace platform {

ConvexHull ConvexHull::Of(std::span<const Vector3> points) {
  ConvexHull out;
  if (points.empty()) return out;
  btConvexHullComputer hull;
  hull.compute(&points[0].x, sizeof(Vector3), static_cast<int>(points.size()), 0, 0);
  for (int i = 0; i < hull.vertices.size(); ++i) {
    const btVector3& v = hull.vertices[i];
    out.vertices.emplace_back(v.x(), v.y(), v.z());
  }
  // Each face is a polygon of edges; it is split into a fan from its first vertex.
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    for (const auto* e = first->getNextEdgeOfFace(); e->getTargetVertex() != first->getSourceVertex();
         e = e->getNextEdgeOfFace()) {
      out.triangles.insert(out.triangles.end(), {first->getSourceVertex(), e->getSourceVertex(), e->getTargetVertex()});
    }
  }
  return out;
}

}  // namespace platform
