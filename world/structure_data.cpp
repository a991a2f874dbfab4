/*
 * Binds a structure's root to the components that draw and collide it, and finds its row in the
 * destruction manager's material table. The row is looked up on each call and not stored, so the
 * answer follows the manager and `mat` as they are at that moment.
 */
#include "world/structure_data.h"

#include <algorithm>

#include "world/destruction_manager.h"
#include "world/dynamic_structure.h"
#include "world/structure_material.h"

namespace {

// Reuses the component when the object has one, so a root that was set up earlier keeps its own
// and a second is not added.
template <class T>
T& Ensure(platform::GameObject& object) {
  if (T* found = object.GetComponent<T>()) return *found;
  return object.AddComponent<T>();
}

}  // namespace

structureData::structureData(platform::GameObject& root, platform::MaterialPtr material)
    : structure(root), mat(std::move(material)) {
  dynamicStructure = root.GetComponentInParent<DynamicStructure>();
  platform::MeshRenderer& renderer = Ensure<platform::MeshRenderer>(root);
  platform::MeshFilter& filter = Ensure<platform::MeshFilter>(root);
  platform::MeshCollider& collider = Ensure<platform::MeshCollider>(root);
  // The filter's own mesh, not a shared one: the rebuild writes into it.
  platform::Mesh& own = filter.mesh();
  collider.SetMesh(own.Vertices(), own.Triangles(0));
  renderer.SetSharedMaterial(mat);
  meshRenderer = renderer;
  meshFilter = filter;
  meshCollider = collider;
}

// The pointer leads into the manager's own table, so it must not be kept beyond changes to that
// table. Without a manager or a material there is no row.
const StructureMaterial* structureData::GetStructureMaterial() const {
  DestructionManager* manager = DestructionManager::instance.Get().Get();
  if (!manager || !mat) return nullptr;
  for (const StructureMaterial& row : manager->materials) {
    if (std::find(row.Materials.begin(), row.Materials.end(), mat) != row.Materials.end()) return &row;
  }
  return nullptr;
}

// A material that no row lists counts as not flammable.
bool structureData::Flamable() const {
  const StructureMaterial* row = GetStructureMaterial();
  return row && row->IsFlamable;
}
