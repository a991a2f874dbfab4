// Every material slot of every renderer in an object's hierarchy set to one material.
#pragma once

#include "platform/object/game_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

inline void PaintRenderers(platform::GameObject& root, const platform::MaterialPtr& material) {
  for (platform::MeshRenderer* renderer : root.GetComponentsInChildren<platform::MeshRenderer>(true)) {
    const std::size_t slots = renderer->sharedMaterials.empty() ? 1 : renderer->sharedMaterials.size();
    renderer->sharedMaterials.assign(slots, material);
  }
}
