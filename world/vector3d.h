// A position or angle as the custom map file writes it: three plain floats.
#pragma once

#include "platform/base/math.h"

struct Vector3D {
  float x = 0;
  float y = 0;
  float z = 0;

  Vector3D() = default;
  explicit Vector3D(platform::Vector3 v) : x(v.x), y(v.y), z(v.z) {}
  platform::Vector3 GetVector3() const { return {x, y, z}; }
};
