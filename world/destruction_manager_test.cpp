// Registration, rebuilds, the root search, the material lookup and the sound pool.
#include "world/destruction_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "combat/explosive.h"
#include "combat/rocket.h"
#include "combat/vehicle.h"
#include "combat/weapon_data.h"
#include "platform/object/content.h"
#include "platform/base/log.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_test_source.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/lod_group.h"
#include "world/dynamic_structure.h"
#include "world/structure_test_scene.h"

namespace {

using platform::GameObject;
using platform::Vector3;

// Adds no manager itself. Some tests place structures first, to see what the manager registers as
// it wakes, and others add it first and register by hand.
struct DestructionManagerTest : ::testing::Test {
  StructureTestScene scene;
  platform::LogCapture log;
};

TEST_F(DestructionManagerTest, SceneStartRegistersEveryRootButThoseThatRegisterThemselves) {
  GameObject& wall = scene.Wall("Wall", {0, 0, 0}, 2);
  GameObject& tower = scene.Wall("Tower", {5, 0, 0}, 2);
  tower.AddComponent<DynamicStructure>();  // no manager yet: it finds none and says so
  DestructionManager& manager = scene.AddManager();
  EXPECT_TRUE(DestructionManager::IsStructureInitialized(&wall));
  EXPECT_FALSE(DestructionManager::IsStructureInitialized(&tower));
  EXPECT_EQ(DestructionManager::instance.Get().Get(), &manager);

  // A run-time structure registers itself once the manager exists, and only once.
  GameObject& late = scene.Wall("Late", {10, 0, 0}, 2);
  late.AddComponent<DynamicStructure>();
  EXPECT_TRUE(DestructionManager::IsStructureInitialized(&late));
  EXPECT_EQ(log.Count("Structure is already initialized"), 0);

  // Registering again is refused with an error and changes nothing. The two entries counted below
  // are the wall and the late structure; the tower never got one.
  manager.InitStructure(&wall);
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "Structure is already initialized"), 1);
  EXPECT_EQ(DestructionManager::structures->size(), 2u);
}

TEST_F(DestructionManagerTest, RegistrationMovesDrawingAndCollisionToTheRoot) {
  scene.AddManager();
  GameObject& root = scene.Root("Block", {0, 0, 0});
  GameObject& plate = scene.Plate(root, {0, 0.5f, 0}, {0.2f, 1, 1});
  // Dresses the plate with its own mesh, renderer and collider, as a plate looks before
  // registration, so that the test can see them taken away.
  plate.AddComponent<platform::MeshFilter>().sharedMesh = platform::Primitives::Cube();
  plate.AddComponent<platform::MeshRenderer>();
  plate.AddComponent<platform::BoxCollider>();
  DestructionManager::instance->InitStructure(&root);
  scene.World().Step(1.0f / 60);
  EXPECT_EQ(plate.GetComponent<platform::MeshRenderer>(), nullptr);
  EXPECT_EQ(plate.GetComponent<platform::Collider>(), nullptr);
  const structureData* record = DestructionManager::FindStructure(root);
  ASSERT_NE(record, nullptr);
  // One plate gives one cube: 12 triangles to draw, and 12 times 3, or 36, indices in the
  // collider.
  EXPECT_EQ(record->meshFilter->mesh().TriangleCount(), 12u);
  EXPECT_EQ(record->meshCollider->Indices().size(), 36u);
  EXPECT_EQ(record->mat->name, "Brick");
  auto* lod = root.GetComponent<platform::LODGroup>();
  ASSERT_NE(lod, nullptr);
  ASSERT_EQ(lod->lods.size(), 1u);
  EXPECT_FLOAT_EQ(lod->lods[0].screenRelativeTransitionHeight, 0.1f);
  // The combined collider answers where the plate stood.
  auto hit = scene.World().GetSystem<platform::PhysicsWorld>().Raycast({-5, 0.5f, 0}, {1, 0, 0}, 10);
  ASSERT_TRUE(hit.has_value());
  // The plate is 0.2 thick and centred on x = 0, so a ray coming from x = -5 meets its face at
  // -0.1.
  EXPECT_NEAR(hit->point.x, -0.1f, 1e-3f);
}

// Two different endings. Without a renderer InitStructure returns before it stores anything,
// despite the tag. With one but without plates, the root is registered first and then destroyed by
// its first rebuild, which leaves the record behind.
TEST_F(DestructionManagerTest, ARootWithoutRendererIsNoStructureAndAnEmptyRootIsDestroyed) {
  scene.AddManager();
  GameObject& bare = scene.World().CreateGameObject("Bare");
  bare.SetTag("QuadTreeParent");
  DestructionManager::instance->InitStructure(&bare);
  DestructionManager::instance->InitStructure(nullptr);
  EXPECT_FALSE(DestructionManager::IsStructureInitialized(&bare));

  platform::Ref<GameObject> empty = scene.Root("Empty", {0, 0, 0});
  DestructionManager::instance->InitStructure(empty.Get());
  scene.World().Step(1.0f / 60);
  EXPECT_FALSE(empty);
  EXPECT_EQ(DestructionManager::structures->size(), 1u);  // the entry stays
}

TEST_F(DestructionManagerTest, FindStructureRootTakesTheOutermostTaggedAncestor) {
  GameObject& outer = scene.Root("Outer", {0, 0, 0});
  GameObject& inner = scene.Root("Inner", {0, 0, 0}, "Brick", &outer.transform());
  GameObject& plate = scene.Plate(inner, {0, 0, 0}, {0.2f, 1, 1});
  EXPECT_EQ(DestructionManager::FindStructureRoot(plate), &outer.transform());
  // The search begins at the parent, so the inner root finds the outer one, and the outer root,
  // having no parent, finds none.
  EXPECT_EQ(DestructionManager::FindStructureRoot(inner), &outer.transform());
  EXPECT_EQ(DestructionManager::FindStructureRoot(outer), nullptr);  // the object itself does not count
}

// The x scale plays no part: the plate of 5 by 1 by 0.3 has size 0.3. Two cases set the voxel size
// equal to the plate's size, where a split is no longer allowed.
TEST_F(DestructionManagerTest, VoxelSizesAreTheSmallerOfYAndZ) {
  struct Case {
    Vector3 scale;
    float voxel;
    float size;
    bool allowed;
  } cases[] = {{{0.2f, 1, 1}, 0.5f, 1, true},
               {{0.2f, 0.4f, 1}, 0.4f, 0.4f, false},
               {{5, 1, 0.3f}, 0.1f, 0.3f, true},
               {{0.1f, 0.2f, 0.2f}, 0.2f, 0.2f, false}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(DestructionManager::GetVoxelSize(c.scale), c.size);
    EXPECT_EQ(DestructionManager::VoxelSizeAllowed(c.scale, c.voxel), c.allowed);
  }
}

// The three structures take the three ways through the end of OptimizeStructure. The wheel needs
// both its name, matched without regard to case, and a Vehicle above it. The box hangs under a
// moving body and turns convex. The fixed one hangs under a kinematic body and keeps an enabled
// collider that is not convex.
TEST_F(DestructionManagerTest, WheelsOfVehiclesLoseTheirColliderAndMovingStructuresGetAConvexOne) {
  scene.AddManager();
  GameObject& car = scene.World().CreateGameObject("Car");
  car.AddComponent<Vehicle>();
  car.AddComponent<platform::Rigidbody>().isKinematic = true;
  GameObject& wheel = scene.Wall("Front Wheel", {0, 0, 0}, 1);
  wheel.transform().SetParent(&car.transform());
  GameObject& crate = scene.World().CreateGameObject("Crate");
  crate.AddComponent<platform::Rigidbody>();
  GameObject& box = scene.Wall("Box", {0, 5, 0}, 1);
  box.transform().SetParent(&crate.transform());
  GameObject& still = scene.World().CreateGameObject("Still");
  still.AddComponent<platform::Rigidbody>().isKinematic = true;
  GameObject& fixed = scene.Wall("Fixed", {0, 9, 0}, 1);
  fixed.transform().SetParent(&still.transform());
  for (GameObject* root : {&wheel, &box, &fixed}) DestructionManager::instance->InitStructure(root);
  EXPECT_FALSE(wheel.GetComponent<platform::MeshCollider>()->Enabled());
  EXPECT_TRUE(box.GetComponent<platform::MeshCollider>()->convex);
  EXPECT_FALSE(fixed.GetComponent<platform::MeshCollider>()->convex);
  EXPECT_TRUE(fixed.GetComponent<platform::MeshCollider>()->Enabled());
}

TEST_F(DestructionManagerTest, AMaterialInTwoRowsBelongsToTheFirst) {
  DestructionManager& manager = scene.AddManager();
  StructureMaterial extra;
  extra.MaterialName = "Reclaimed";
  extra.Materials = {platform::MaterialLibrary::Find("Brick")};
  extra.IsFlamable = true;
  manager.materials.push_back(extra);
  GameObject& wall = scene.Wall("Wall", {0, 0, 0}, 1);
  manager.InitStructure(&wall);
  const StructureMaterial* row = DestructionManager::FindStructure(wall)->GetStructureMaterial();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->MaterialName, "Brick");
  // Brick is now listed in a second row that is flammable, so a lookup that took the last match
  // would make the wall burn.
  EXPECT_FALSE(DestructionManager::FindStructure(wall)->Flamable());
}

TEST_F(DestructionManagerTest, TheSoundPoolHandsOutSourcesInTurn) {
  DestructionManager& manager = scene.AddManager();
  ASSERT_EQ(manager.audioSourcePool.size(), 10u);
  const platform::AudioSource* first = manager.audioSourcePool.front().Get();
  const platform::AudioSource* second = manager.audioSourcePool[1].Get();
  // Eleven plays on ten sources: the one with i = 10 comes round to the first source and moves it
  // to x = 10, while the second still stands where i = 1 put it. The first source is then at the
  // back again.
  for (int i = 0; i < 11; ++i) manager.PlayClipPooled("StoneBreak", {float(i), 0, 0}, 0.5f, 1, 1, 2, 10);
  EXPECT_EQ(first->transform().Position(), Vector3(10, 0, 0));
  EXPECT_EQ(second->transform().Position(), Vector3(1, 0, 0));
  EXPECT_FLOAT_EQ(first->minDistance, 2);
  EXPECT_FLOAT_EQ(first->spatialBlend, 1);
  EXPECT_EQ(scene.Audio().Plays().size(), 11u);
  EXPECT_EQ(manager.audioSourcePool.back().Get(), first);
  // An empty name returns before the pool is turned, so it neither plays nor uses up a source.
  manager.PlayClipPooled("", {0, 0, 0}, 1, 1, 1, 1, 1);
  EXPECT_EQ(scene.Audio().Plays().size(), 11u);
}

// The pitch is drawn at random for each play, so the test checks the bounds over twenty draws and
// not a particular value.
TEST_F(DestructionManagerTest, PooledPitchStaysInsideItsRange) {
  DestructionManager& manager = scene.AddManager();
  for (int i = 0; i < 20; ++i) manager.PlayClipPooled("WoodBreak", {0, 0, 0}, 1, 0.6f, 1.4f, 2, 10);
  for (const auto& play : scene.Audio().Plays()) {
    EXPECT_GE(play.params.pitch, 0.6f);
    EXPECT_LE(play.params.pitch, 1.4f);
  }
}

TEST_F(DestructionManagerTest, ARunTimeStructureRebuildsItsNavigationOnceAPhysicsStepAndGoesWhenEmpty) {
  auto& nav = scene.World().GetSystem<platform::NavWorld>();
  platform::NavTestSource source;
  nav.AddSource(source);
  GameObject& holder = scene.World().CreateGameObject("Blocks");
  holder.AddComponent<platform::NavSurface>();
  DynamicStructure& dynamic = holder.AddComponent<DynamicStructure>();
  // This child keeps the holder alive: OnMeshChange removes a run-time structure that has no
  // children left.
  scene.World().CreateGameObject("Block", &holder.transform());
  // Flushes the pending navigation work first, then looks for ground close to the point: 0.1 m to
  // the sides but 2 m up and down, so ground at x = 0 cannot answer for x = 10.
  auto ground = [&](Vector3 at) {
    nav.Flush();
    return nav.Snap(at, {0.1f, 2, 0.1f}).has_value();
  };
  // One metre high and centred at y = -0.5, so its top is at zero, the height the queries use.
  source.AddBox({0, -0.5f, 0}, {4, 1, 4});
  dynamic.OnMeshChange();
  EXPECT_TRUE(ground({0, 0, 0}));
  source.AddBox({10, -0.5f, 0}, {4, 1, 4});
  dynamic.OnMeshChange();  // a second structure changed in the same step
  EXPECT_FALSE(ground({10, 0, 0})) << "the mesh was rebuilt twice in one physics step";
  // The step clears Updated. Until then a further change does not rebuild the mesh, which is why
  // the box at x = 10 appears only after the next call.
  scene.World().Step(0.02f);
  EXPECT_FALSE(dynamic.Updated);
  dynamic.OnMeshChange();
  EXPECT_TRUE(ground({10, 0, 0}));
  EXPECT_FALSE(holder.IsBeingDestroyed()) << "it still holds a block";

  platform::Ref<GameObject> empty = scene.World().CreateGameObject("Emptied");
  empty->AddComponent<DynamicStructure>().OnMeshChange();
  scene.World().Step(0.02f);
  EXPECT_FALSE(empty) << "a run-time structure with no children left is removed";
  // The source is a local, while the scene and its navigation world live on in the fixture, so it
  // must be taken out before it goes out of scope.
  nav.RemoveSource(source);
}

TEST_F(DestructionManagerTest, IgnoreLodLeavesARunTimeStructureWithoutALevelOfDetailGroup) {
  scene.AddManager();
  for (bool ignore : {false, true}) {
    GameObject& root = scene.Root(ignore ? "Ignored" : "Grouped", {0, 0, ignore ? 5.0f : 0.0f});
    scene.Plate(root, {0, 0.5f, 0}, {0.2f, 1, 1});
    // The root sleeps while the component is added and set. On an active root it would register at
    // once, before IgnoreLod had its value.
    root.SetActive(false);
    root.AddComponent<DynamicStructure>().IgnoreLod = ignore;
    root.SetActive(true);  // it registers itself as it wakes
    ASSERT_TRUE(DestructionManager::IsStructureInitialized(&root));
    EXPECT_EQ(root.GetComponent<platform::LODGroup>() != nullptr, !ignore);
  }
}

// Every damage source authored in the content sends points that peers accept: a weapon row's voxel
// size and radius, and a blast's voxel size with half its radius (the structure part of a blast).
TEST(DestructionBounds, EveryAuthoredDamageSourceIsInsideTheBoundsOnReceivedPoints) {
  struct Source {
    std::string where;
    float voxel, radius;
  };
  std::vector<Source> sources;
  // A field missing from the JSON takes the value of a default-built object, so sources that rely
  // on defaults are checked as well.
  const WeaponData weaponDefaults;
  const Rocket rocketDefaults;
  const Explosive explosiveDefaults;
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j,
                                                                            const std::string& where) {
    if (j.is_object()) {
      // Either key is enough to count as a weapon row; the other may have been left to its
      // default.
      if (j.contains("DestructionVoxelSize") || j.contains("DestructionRadius")) {
        sources.push_back({where + " " + j.value("DisplayName", std::string("weapon")),
                           j.value("DestructionVoxelSize", weaponDefaults.DestructionVoxelSize),
                           j.value("DestructionRadius", weaponDefaults.DestructionRadius)});
      }
      const std::string type = j.value("type", std::string());
      const nlohmann::json fields = j.value("fields", nlohmann::json::object());
      if (type == "Rocket") {
        sources.push_back({where + " Rocket", fields.value("VoxelSize", rocketDefaults.VoxelSize),
                           fields.value("ExplosionRadius", rocketDefaults.ExplosionRadius) / 2});
      } else if (type == "Explosive") {
        sources.push_back({where + " Explosive", fields.value("VoxelSize", explosiveDefaults.VoxelSize),
                           fields.value("ExplosionRadius", explosiveDefaults.ExplosionRadius) / 2});
      }
    }
    if (j.is_structured()) {
      // Goes down through arrays and objects alike, and also below a match, so a blast nested
      // inside other content is still found.
      for (const nlohmann::json& child : j) walk(child, where);
    }
  };
  for (const char* folder : {"templates", "scenes"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::Content::Root() / folder)) {
      if (entry.path().extension() != ".json") continue;
      const std::filesystem::path relative = std::filesystem::relative(entry.path(), platform::Content::Root());
      const std::optional<nlohmann::json> json = platform::Content::ReadJson(relative);
      ASSERT_TRUE(json.has_value()) << relative;
      walk(*json, relative.string());
    }
  }
  // Guards against an empty pass: if the keys or folders were renamed, the list would be empty and
  // the loop below would check nothing.
  EXPECT_GE(sources.size(), 8u) << "the weapon table and the blasts were not found";
  for (const Source& s : sources) {
    SCOPED_TRACE(s.where);
    // The point is the origin, so only the sizes can fail. With a voxel of 0.1 the radius may be
    // up to 5 m, which is a blast with an explosion radius of 10.
    EXPECT_EQ(DestructionManager::ReceivedPointFault(NetRayHit({0, 0, 0}, s.voxel, s.radius, false)), "");
  }
}

}  // namespace
