// An axis-aligned box: a mesh's extent in its own space, or a renderer's in the world.
#pragma once

#include "platform/base/math.h"

namespace platform {

struct Bounds {
  Vector3 center{0};
  Vector3 extents{0};  // half the size on each axis

  static Bounds FromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  Vector3 Size() const { return extents * 2.0f; }
  void Encapsulate(Vector3 point);
  void Encapsulate(const Bounds& other);
  bool Contains(Vector3 point) const;
  bool Intersects(const Bounds& other) const;
  // The box around this one after the matrix moves it (so it may grow under rotation).
  Bounds Transformed(const Matrix4x4& matrix) const;
  bool operator==(const Bounds&) const = default;
};

}  // namespace platform
