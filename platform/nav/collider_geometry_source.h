// The geometry every world's navigation is baked from: the triangles of its physics colliders,
// placed, turned and scaled as the physics places them. Other components add nothing.
#pragma once

#include "platform/nav/nav_geometry_source.h"

namespace platform {

class World;

class ColliderGeometrySource : public NavGeometrySource {
 public:
  explicit ColliderGeometrySource(World& world) : world_(world) {}

  // Every collider, also those disabled or on inactive objects (reported not active).
  void ForEachGeometry(const std::function<void(const NavGeometry&)>& visit) const override;

 private:
  World& world_;
};

}  // namespace platform
