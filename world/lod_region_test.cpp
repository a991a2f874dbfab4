// Level-of-detail regions: what they collect at the bake and what loads and unloads them.
#include "world/lod_region.h"

#include <gtest/gtest.h>

#include "combat/vehicle.h"
#include "core/player_controller.h"
#include "platform/physics/box_collider.h"
#include "world/structure_test_scene.h"

namespace {

using platform::GameObject;

// Builds a region with a trigger box, a model and one wall before each test. The wall has to be a
// child of the region before AddManager, because the bake that happens there looks only at
// children.
struct LodRegionTest : ::testing::Test {
  StructureTestScene scene;
  LodRegion* region = nullptr;
  GameObject* model = nullptr;
  GameObject* wall = nullptr;

  void SetUp() override {
    GameObject& object = scene.World().CreateGameObject("Region");
    object.AddComponent<platform::BoxCollider>().isTrigger = true;
    region = &object.AddComponent<LodRegion>();
    model = &scene.World().CreateGameObject("Model", &object.transform());
    region->LodModel = model;
    wall = &scene.Wall("Wall", {0, 0, 0}, 2);
    wall->transform().SetParent(&object.transform());
    scene.AddManager();  // registration, then the bake
  }
  bool WallDrawn() const { return wall->GetComponent<platform::MeshRenderer>()->Enabled(); }
  // The tests pass this collider straight to the trigger handlers, so its position and size play
  // no part; only layer, tag and components count.
  platform::Collider& Mover(const char* name, int layer, const char* tag = "Untagged") {
    GameObject& o = scene.World().CreateGameObject(name);
    o.SetLayer(layer);
    o.SetTag(tag);
    return o.AddComponent<platform::BoxCollider>();
  }
};

TEST_F(LodRegionTest, TheBakeCollectsTheRegionsStructuresAndUnloadsIt) {
  ASSERT_EQ(region->structures.size(), 1u);
  EXPECT_FALSE(region->Loaded);
  EXPECT_FALSE(WallDrawn());
  EXPECT_TRUE(model->ActiveSelf());
  // A structure built inside later is not the region's: it is always drawn.
  GameObject& late = scene.Wall("Late", {0, 0, 3}, 1);
  late.transform().SetParent(&region->transform());
  DestructionManager::instance->InitStructure(&late);
  // Hides the listed renderers a second time, which would switch the late wall off if it had
  // entered the list.
  region->Unload();
  EXPECT_TRUE(late.GetComponent<platform::MeshRenderer>()->Enabled());
}

TEST_F(LodRegionTest, TheLocalPlayerLoadsItAndOthersDoNot) {
  struct Case {
    const char* what;
    int layer;
    const char* tag;
    bool driven;
    bool loads;
  } cases[] = {{"local player", 8, "Untagged", false, true},
               {"another player", 9, "Player", false, false},
               {"the car the player drives", 16, "Vehicle", true, true},
               {"a parked car", 16, "Vehicle", false, false}};
  GameObject& controller = scene.World().CreateGameObject("Player");
  PlayerController& player = controller.AddComponent<PlayerController>();
  // CountsAsLocalPlayer finds the driver through this instance, so it must be set before the first
  // trigger call.
  PlayerController::instance = &player;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Collider& collider = Mover(c.what, c.layer, c.tag);
    // Each mover gets a Vehicle, even the players, so having the component cannot decide the
    // result. The parked car fails because vehicleIn is null; the driven one passes because it is
    // the very vehicle the player is in.
    Vehicle& car = collider.gameObject().AddComponent<Vehicle>();
    player.vehicleIn = c.driven ? &car : nullptr;
    region->OnTriggerEnter(collider);
    EXPECT_EQ(region->Loaded, c.loads);
    EXPECT_EQ(WallDrawn(), c.loads);
    EXPECT_EQ(model->ActiveSelf(), !c.loads);
    // For movers that do not count, the exit is ignored too and the region simply remains
    // unloaded.
    region->OnTriggerExit(collider);
    EXPECT_FALSE(region->Loaded);
    EXPECT_TRUE(model->ActiveSelf());
  }
}

TEST_F(LodRegionTest, ADestroyedStructureIsSkipped) {
  scene.World().Destroy(*wall);
  // Lets the destruction take effect, so that Load meets an entry whose renderer is gone.
  scene.World().Step(1.0f / 60);
  region->Load();
  // The empty entry must not stop the rest: the state and the model still change.
  EXPECT_TRUE(region->Loaded);
  EXPECT_FALSE(model->ActiveSelf());
}

}  // namespace
