/*
 * Resolves what a renderer draws and enrols it with the world's Renderer while enabled. Materials
 * stay shared until `material()` or `materials()` is called, which swaps private copies into the
 * slots; mesh and bounds are looked up afresh from the MeshFilter on each call.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>

#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/renderer.h"

namespace platform {

void MeshRenderer::SetSharedMaterial(MaterialPtr material) {
  if (sharedMaterials.empty()) {
    sharedMaterials.push_back(std::move(material));
  } else {
    sharedMaterials[0] = std::move(material);
  }
}

Material& MeshRenderer::material() {
  if (sharedMaterials.empty()) sharedMaterials.push_back(std::make_shared<Material>());
  return *materials()[0];
}

const std::vector<MaterialPtr>& MeshRenderer::materials() {
  for (MaterialPtr& slot : sharedMaterials) {
    // The null test matters: an expired entry in `own_` also locks to null, so an empty slot would
    // pass as owned and `material()` would dereference null.
    if (slot && std::any_of(own_.begin(), own_.end(), [&](const auto& w) { return w.lock() == slot; })) continue;
    slot = slot ? std::make_shared<Material>(*slot) : std::make_shared<Material>();
    slot->name += " (Instance)";
    // Two slots sharing one material end up with two separate copies, since the second still holds
    // the original.
    own_.push_back(slot);
  }
  return sharedMaterials;
}

MeshPtr MeshRenderer::DrawnMesh() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  return filter ? filter->sharedMesh : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
  MeshPtr mesh = DrawnMesh();
  if (!mesh) return {transform().Position(), Vector3(0)};
  return mesh->GetBounds().Transformed(transform().LocalToWorldMatrix());
}

}  // namespace platform

namespace platform {

void MeshRenderer::OnEnable() { GetWorld().GetSystem<Renderer>().Add(*this); }
void MeshRenderer::OnDisable() {
  if (auto* r = GetWorld().FindSystem<Renderer>()) r->Remove(*this);
}

}  // namespace platform
