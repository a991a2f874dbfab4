// An axis-aligned box: a collider's or renderer's extent in the world, or a mesh's in its own space.
#pragma once

#include "platform/base/math.h"

namespace platform {

struct Bounds {
  Vector3 center{0};
  Vector3 size{0};

  static Bounds FromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, max - min}; }
  Vector3 Extents() const { return size * 0.5f; }
  Vector3 Min() const { return center - Extents(); }
  Vector3 Max() const { return center + Extents(); }
  bool Contains(Vector3 p) const {
    const Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }
  bool Intersects(const Bounds& other) const {
    const Vector3 d = glm::abs(other.center - center);
    const Vector3 reach = (size + other.size) * 0.5f;
    return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
  }
  void Encapsulate(Vector3 point) { *this = FromMinMax(glm::min(Min(), point), glm::max(Max(), point)); }
  void Encapsulate(const Bounds& other) { *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max())); }
  // The box around this one after the matrix moves it (so it may grow under rotation).
  Bounds Transformed(const Matrix4x4& matrix) const {
    Vector3 half{0};
    for (int axis = 0; axis < 3; ++axis) half += glm::abs(Vector3(matrix[axis])) * (size[axis] * 0.5f);
    return {Vector3(matrix * Vector4(center, 1)), half * 2.0f};
  }
  bool operator==(const Bounds&) const = default;
};

}  // namespace platform
