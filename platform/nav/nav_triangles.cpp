/*
 * Appends each triangle with three vertices of its own, unshared, and starts the bounds at the
 * first point, not the origin.
 */
#include "platform/nav/nav_triangles.h"

namespace platform {

void NavTriangles::Add(Vector3 a, Vector3 b, Vector3 c) {
  if (Empty()) min = max = a;
  for (Vector3 p : {a, b, c}) {
    indices.push_back(static_cast<int>(vertices.size() / 3));
    vertices.insert(vertices.end(), {p.x, p.y, p.z});
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
}

}  // namespace platform
