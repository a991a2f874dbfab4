// Selects collider geometry for the navigation mesh: all objects or its own hierarchy, by layer.
// The mesh is the union of what every built, enabled surface selected at its last Build.
#pragma once

#include <cstdint>

#include "platform/nav/nav_triangles.h"
#include "platform/object/behaviour.h"
#include "platform/object/layers.h"

namespace platform {

struct NavGeometry;

enum class NavCollectObjects { All = 0, Children = 1 };

class NavSurface : public Behaviour {
 public:
  NavCollectObjects CollectObjects = NavCollectObjects::All;
  std::uint32_t LayerMask = Layers::kAll;
  // Builds when the surface starts, for levels whose mesh must exist without a call.
  bool BuildOnCreate = false;

  // Re-bakes the tiles the selection covers now and those it covered at the last build.
  void Build();
  bool Selects(const NavGeometry& geometry) const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  NavTriangles share_;
  bool built_ = false;
};

}  // namespace platform
