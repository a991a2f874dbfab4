/*
 * Boxes are kept as a centre and half-sizes: growing one goes through its corners and back, while
 * the overlap tests compare centre distances with half-sizes, so touching boxes count as meeting.
 */
#include "platform/render/bounds.h"

namespace platform {

void Bounds::Encapsulate(Vector3 point) { *this = FromMinMax(glm::min(Min(), point), glm::max(Max(), point)); }

void Bounds::Encapsulate(const Bounds& other) {
  *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

bool Bounds::Contains(Vector3 point) const {
  Vector3 d = glm::abs(point - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& other) const {
  Vector3 d = glm::abs(other.center - center);
  Vector3 reach = extents + other.extents;
  return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
}

Bounds Bounds::Transformed(const Matrix4x4& matrix) const {
  Vector3 c = Vector3(matrix * Vector4(center, 1));
  Vector3 e{0};
  // Absolute columns add up: half-sizes of 1 turned 45 degrees reach 0.707 + 0.707 = 1.414.
  for (int axis = 0; axis < 3; ++axis) e += glm::abs(Vector3(matrix[axis])) * extents[axis];
  return {c, e};
}

}  // namespace platform
