// A Bullet shape with whatever it is made from (mesh arrays, an unscaled inner shape), owned together.
#pragma once

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace platform {

struct BuiltShape {
  std::unique_ptr<btStridingMeshInterface> mesh;
  std::vector<std::unique_ptr<btCollisionShape>> parts;  // inner shapes first, the shape itself last
  // Shapes shared with later builds and kept alive by each (a mesh collider's cells).
  std::vector<std::shared_ptr<const void>> shared;
  // The shape itself when its maker keeps it between builds and changes it in place (a mesh in
  // pieces); `shared` keeps it alive.
  btCollisionShape* kept = nullptr;

  btCollisionShape* Shape() const {
    if (kept) return kept;
    return parts.empty() ? nullptr : parts.back().get();
  }
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto shape = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = shape.get();
    parts.push_back(std::move(shape));
    return raw;
  }
};

}  // namespace platform
