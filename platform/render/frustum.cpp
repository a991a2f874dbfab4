/*
 * Takes the six clip planes out of a world-to-clip matrix and rejects a box that lies wholly
 * outside one; a box near a corner may pass though unseen.
 */
#include "platform/render/frustum.h"

namespace platform {

Frustum::Frustum(const Matrix4x4& m) {
  auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vector4 w = row(3);
  for (int axis = 0; axis < 3; ++axis) {
    // Clip space keeps -w <= x, so w + x is positive inside.
    planes_[static_cast<std::size_t>(axis * 2)] = w + row(axis);
    planes_[static_cast<std::size_t>(axis * 2 + 1)] = w - row(axis);
  }
}

bool Frustum::Intersects(const Bounds& box) const {
  for (const Vector4& p : planes_) {
    const Vector3 n(p);
    // The box corner furthest along the plane's normal.
    if (glm::dot(n, box.center) + glm::dot(glm::abs(n), box.Extents()) + p.w < 0) return false;
  }
  return true;
}

}  // namespace platform
