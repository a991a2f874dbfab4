// The registry's record of one structure: its root, its material and the one filter, collider
// and renderer on the root that draw and collide the whole structure.
#pragma once

#include <memory>

#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "world/structure_chunks.h"

class DynamicStructure;
struct StructureMaterial;

class structureData {
 public:
  // Takes the root's filter, collider and renderer, adding each that is missing.
  structureData(platform::GameObject& root, platform::MaterialPtr material);

  platform::Ref<platform::GameObject> structure;
  platform::MaterialPtr mat;
  platform::Ref<platform::MeshFilter> meshFilter;
  platform::Ref<platform::MeshCollider> meshCollider;
  platform::Ref<platform::MeshRenderer> meshRenderer;
  platform::Ref<DynamicStructure> dynamicStructure;
  // The combined mesh and collider in chunks of space, rebuilt where damage marked them.
  std::shared_ptr<StructureChunks> chunks = std::make_shared<StructureChunks>();

  // The first row of the manager's table that lists `mat`, or none.
  const StructureMaterial* GetStructureMaterial() const;
  bool Flamable() const;
};
