/*
 * Chooses the level of detail for a camera. RecalculateBounds stores a size and centre in local
 * space, ScreenRelativeHeight applies the current transform to them, and LevelFor compares the
 * result with each transition height.
 */
#include "platform/render/lod_group.h"

#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

namespace platform {

void LODGroup::OnEnable() { GetWorld().GetSystem<Renderer>().Add(*this); }
void LODGroup::OnDisable() {
  if (auto* r = GetWorld().FindSystem<Renderer>()) r->Remove(*this);
}

void LODGroup::RecalculateBounds() {
  bool any = false;
  Bounds all;
  for (const LOD& level : lods) {
    for (const Ref<MeshRenderer>& r : level.renderers) {
      if (!r) continue;
      Bounds b = r->WorldBounds();
      if (any) {
        all.Encapsulate(b);
      } else {
        all = b;
        any = true;
      }
    }
  }
  if (!any) return;
  const Vector3 scale = glm::abs(transform().LossyScale());
  // ScreenRelativeHeight multiplies by the largest axis scale again, so scaling the group later
  // needs no new bounds. The 1e-6 floor avoids dividing by a zero scale.
  const float largest = std::max({scale.x, scale.y, scale.z, 1e-6f});
  localReferencePoint = transform().InverseTransformPoint(all.center);
  const Vector3 s = all.size;
  size = std::max({s.x, s.y, s.z}) / largest;
}

float LODGroup::ScreenRelativeHeight(const Camera& camera, float lodBias) const {
  const Vector3 scale = glm::abs(transform().LossyScale());
  const float worldSize = size * std::max({scale.x, scale.y, scale.z});
  const float distance = glm::distance(transform().TransformPoint(localReferencePoint), camera.transform().Position());
  // At 60 degrees and a distance of 5 this is 2 * 5 * tan(30) = 5.77, so a world size of 1 covers
  // 0.173 of it.
  const float viewHeight = 2 * std::max(distance, 1e-4f) * std::tan(Clamp(camera.fieldOfView, 0.1f, 179.0f) * 0.5f * kDegToRad);
  return worldSize / viewHeight * std::max(lodBias, 0.0f);
}

int LODGroup::LevelFor(const Camera& camera, float lodBias) const {
  const float height = ScreenRelativeHeight(camera, lodBias);
  for (std::size_t i = 0; i < lods.size(); ++i) {
    if (height >= lods[i].screenRelativeTransitionHeight) return static_cast<int>(i);
  }
  return kCulled;
}

}  // namespace platform
