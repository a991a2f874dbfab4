// Draws its object's MeshFilter mesh: sub-mesh i with material slot i (the last slot repeats
// when there are more sub-meshes than slots).
#pragma once

#include <vector>

#include "platform/object/behaviour.h"
#include "platform/base/bounds.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace platform {

enum class ShadowCasting { Off, On };

class MeshRenderer : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;

  std::vector<MaterialPtr> sharedMaterials;
  ShadowCasting shadowCastingMode = ShadowCasting::On;
  bool receiveShadows = true;

  MaterialPtr SharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
  void SetSharedMaterial(MaterialPtr material);
  // This renderer's own copies of its materials, made on first use; changing them changes only
  // this renderer. The copies become its shared materials.
  Material& material();
  const std::vector<MaterialPtr>& materials();

  // The mesh drawn, from the MeshFilter on the same object, or none.
  MeshPtr DrawnMesh() const;
  // The drawn mesh's box in world space (an empty box at the object without a mesh).
  Bounds WorldBounds() const;

 private:
  // Weak, so a freed copy is never mistaken for a new material at the same address.
  std::vector<std::weak_ptr<Material>> own_;
};

}  // namespace platform
