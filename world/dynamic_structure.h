// A structure made at run time, which registers itself, and may carry the navigation surface
// baked over it. It may also sit on an ancestor of several structure roots.
#pragma once

#include "platform/nav/nav_surface.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"

class DynamicStructure : public platform::Behaviour {
 public:
  platform::Ref<platform::NavSurface> nmu;
  bool IgnoreLod = false;
  // The navigation mesh was refreshed in this physics step already.
  bool Updated = false;

  void Awake() override;
  void FixedUpdate() override { Updated = false; }
  // Rebuilds the navigation mesh at most once a physics step; removes the object once it has no children.
  void OnMeshChange();

 private:
  platform::Routine FirstNavMesh();
};
