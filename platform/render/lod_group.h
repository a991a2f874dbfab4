// Levels of detail for a group of renderers: the level drawn is the first whose transition
// height the group's height on screen (0..1 of the screen's height, times the quality's LOD
// bias) reaches; below the last level nothing of the group is drawn.
#pragma once

#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/render/mesh_renderer.h"

namespace platform {

class Camera;

struct LOD {
  float screenRelativeTransitionHeight = 0;
  std::vector<Ref<MeshRenderer>> renderers;
};

class LODGroup : public Behaviour {
 public:
  static constexpr int kCulled = -1;

  void OnEnable() override;
  void OnDisable() override;

  // Ordered from most detailed (highest transition) to least.
  std::vector<LOD> lods;
  // The group's size and centre in its own space, from RecalculateBounds.
  float size = 1;
  Vector3 localReferencePoint{0};

  void SetLODs(std::vector<LOD> levels) { lods = std::move(levels); }
  // Fits size and centre around every renderer of every level.
  void RecalculateBounds();
  // The share of the camera's view height the group covers.
  float ScreenRelativeHeight(const Camera& camera, float lodBias) const;
  // The level the camera draws, or kCulled.
  int LevelFor(const Camera& camera, float lodBias) const;
};

}  // namespace platform
