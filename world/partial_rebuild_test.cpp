// A structure rebuilt only where damage marked it must look, stop rays and feed the navigation
// exactly as one rebuilt from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <tuple>
#include <vector>

#include "platform/physics/physics_world.h"
#include "world/structure_test_scene.h"

namespace {

using platform::GameObject;
using platform::Vector3;

// Every triangle as its corners' values, sorted: the same set of faces whatever the order. The
// empty triangles of a slot's room to spare (one vertex three times) draw nothing and are left out.
template <class Corner>
std::vector<std::array<Corner, 3>> Faces(const std::vector<std::uint32_t>& indices, Corner (*corner)(std::uint32_t, const void*),
                                        const void* source) {
  std::vector<std::array<Corner, 3>> faces;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] == indices[t + 1] && indices[t] == indices[t + 2]) continue;
    faces.push_back({corner(indices[t], source), corner(indices[t + 1], source), corner(indices[t + 2], source)});
  }
  std::sort(faces.begin(), faces.end());
  return faces;
}

using DrawnCorner = std::tuple<float, float, float, float, float, float, float, float>;
DrawnCorner Drawn(std::uint32_t i, const void* source) {
  const auto& mesh = *static_cast<const platform::Mesh*>(source);
  const Vector3 p = mesh.Vertices()[i], n = mesh.Normals()[i];
  const platform::Vector2 uv = mesh.Uvs().empty() ? platform::Vector2(0) : mesh.Uvs()[i];
  return {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
}
using SolidCorner = std::tuple<float, float, float>;
SolidCorner Solid(std::uint32_t i, const void* source) {
  const Vector3 p = static_cast<const platform::MeshCollider*>(source)->Vertices()[i];
  return {p.x, p.y, p.z};
}

struct Snapshot {
  std::vector<std::array<DrawnCorner, 3>> drawn;
  platform::Bounds bounds;  // of the drawn mesh, which the LOD group and culling read
  std::vector<std::array<SolidCorner, 3>> solid;  // what the navigation reads
  std::vector<float> rays;                         // distance of each ray of a grid, or -1
};

struct PartialRebuildTest : ::testing::Test {
  StructureTestScene scene;
  DestructionManager* manager = &scene.AddManager();
  platform::PhysicsWorld& physics = scene.World().GetSystem<platform::PhysicsWorld>();

  void Register(GameObject& root) {
    manager->InitStructure(&root);
    scene.World().Step(1.0f / 60);
  }
  Snapshot Take(GameObject& root) {
    const structureData& record = *DestructionManager::FindStructure(root);
    Snapshot s;
    const platform::Mesh& mesh = record.meshFilter->mesh();
    s.drawn = Faces<DrawnCorner>(mesh.Triangles(0), &Drawn, &mesh);
    s.bounds = mesh.GetBounds();
    s.solid = Faces<SolidCorner>(record.meshCollider->Indices(), &Solid, record.meshCollider.Get());
    for (float y = 0.02f; y < 4; y += 0.05f) {
      for (float z = -1.98f; z < 2; z += 0.05f) {
        auto hit = physics.Raycast({-5, y, z}, {1, 0, 0}, 10);
        s.rays.push_back(hit ? hit->distance : -1);
      }
    }
    return s;
  }
};

TEST_F(PartialRebuildTest, AWallAfterAHundredHolesIsTheWallRebuiltFromScratch) {
  GameObject& wall = scene.Wall("Wall", {0, 0, 0}, 4);
  Register(wall);
  platform::MeshCollider& collider = *DestructionManager::FindStructure(wall)->meshCollider;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> y(0.1f, 3.9f), z(-1.9f, 1.9f);
  int partial = 0;
  for (int i = 0; i < 100; ++i) {
    manager->DoDamage(StructureTestScene::At({-0.1f, y(random), z(random)}), 0.1f, 0.1f, std::nullopt, false, false);
    ASSERT_TRUE(scene.RunUntilIdle());
    physics.SyncTransforms();
    partial += collider.Chunks().LastRebuilt() < collider.Chunks().CellCount();
  }
  EXPECT_GT(partial, 50) << "most holes should rebuild only some chunks";
  const Snapshot marked = Take(wall);
  ASSERT_GT(StructureTestScene::PlateCount(wall), 200);

  // The same structure rebuilt without marks: every chunk again, laid out end to end, draws the
  // same triangles, now with no room to spare.
  const platform::Mesh& mesh = DestructionManager::FindStructure(wall)->meshFilter->mesh();
  const std::size_t slotted = mesh.IndexCount();
  manager->OptimizeStructure(wall, false);
  const Snapshot whole = Take(wall);
  EXPECT_TRUE(marked.drawn == whole.drawn) << "the picture differs from a rebuild of every chunk";
  EXPECT_EQ(marked.bounds, whole.bounds);
  EXPECT_EQ(mesh.IndexCount(), whole.drawn.size() * 3);
  EXPECT_GT(slotted, mesh.IndexCount()) << "the marked rebuilds should have written chunks into slots with room";

  // A copy of its plates registered afresh, in its place while the wall stands aside.
  GameObject& copy = scene.Root("Copy", {0, 0, 0});
  for (platform::Transform* plate : wall.transform().Children()) {
    if (plate->gameObject().IsBeingDestroyed()) continue;
    scene.Plate(copy, plate->LocalPosition(), plate->LocalScale()).transform().SetLocalRotation(plate->LocalRotation());
  }
  collider.SetEnabled(false);
  Register(copy);
  const Snapshot scratch = Take(copy);
  EXPECT_TRUE(marked.drawn == scratch.drawn) << "the picture differs";
  EXPECT_EQ(marked.bounds, scratch.bounds);
  EXPECT_TRUE(marked.solid == scratch.solid) << "the collider's triangles differ";
  ASSERT_EQ(marked.rays.size(), scratch.rays.size());
  int differing = 0;
  for (std::size_t r = 0; r < marked.rays.size(); ++r) differing += std::abs(marked.rays[r] - scratch.rays[r]) > 1e-4f;
  EXPECT_EQ(differing, 0) << "rays answer differently";
  EXPECT_GT(std::count(marked.rays.begin(), marked.rays.end(), -1.0f), 0) << "the holes should let rays through";
}

}  // namespace
