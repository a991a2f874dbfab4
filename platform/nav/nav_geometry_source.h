// What navigation meshes are baked from: world-space triangles of the scene's colliders.
#pragma once

#include <functional>
#include <span>

#include "platform/base/math.h"

namespace platform {

class Transform;

// One collider's triangles, wound clockwise seen from outside (the game's left-handed convention).
struct NavGeometry {
  const Transform* owner = nullptr;  // decides whether a surface's own hierarchy holds it
  int layer = 0;
  bool trigger = false;
  bool active = true;  // the collider is enabled on an active object
  std::span<const Vector3> vertices;
  std::span<const int> indices;  // three per triangle
};

class NavGeometrySource {
 public:
  virtual ~NavGeometrySource() = default;
  virtual void ForEachGeometry(const std::function<void(const NavGeometry&)>& visit) const = 0;
};

}  // namespace platform
