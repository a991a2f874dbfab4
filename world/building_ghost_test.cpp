// The placement ghost: shown within reach of the aim, on the grid, snapped against the block looked
// at, and turned by the build menu.
#include "world/building.h"

#include <gtest/gtest.h>

#include "combat/player_inventory.h"
#include "combat/weapon_data.h"
#include "modes/gamemode_manager.h"
#include "platform/input/input_system.h"
#include "platform/input/scripted_input.h"
#include "platform/object/content.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "world/build_menu.h"
#include "world/structure_test_scene.h"

namespace {

// Each axis is compared on its own with an absolute tolerance of 1e-4, which absorbs float
// rounding from turning and mirroring. The checks are non-fatal, so a loop over cases runs on
// after one of them fails.
void ExpectNear(platform::Vector3 got, platform::Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// Sets up what the placement code reads: the game mode, a hammer in the hands, a tagged camera to
// aim from, and the building and menu themselves. The raw pointers refer to objects in the scene's
// world and are valid only after SetUp.
struct BuildingGhostTest : ::testing::Test {
  StructureTestScene scene;
  // The inventory item is made from this member's address, so a test changes the weapon in hands
  // by renaming it.
  WeaponData hammer;
  Building* building = nullptr;
  BuildMenu* menu = nullptr;
  platform::Transform* eye = nullptr;

  void SetUp() override {
    GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Building;
    hammer.name = "BuildingHammer";
    platform::GameObject& player = scene.World().CreateGameObject("Inventory");
    player.SetActive(false);
    PlayerInventory& inventory = player.AddComponent<PlayerInventory>();
    inventory.WeaponInHands = std::make_shared<InventoryItem>(&hammer, 10, 0);
    // The static instance is pointed at this test's own inventory, because the player object is
    // switched off and the test does the wiring by hand.
    PlayerInventory::instance = &inventory;
    platform::GameObject& camera = scene.World().CreateGameObject("Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<platform::Camera>();
    // Look moves this transform, so the aim starts at the camera and runs along its forward axis.
    eye = &camera.transform();
    building = platform::Content::Instantiate(scene.World(), "World/Building")->GetComponent<Building>();
    menu = platform::Content::Instantiate(scene.World(), "Ui/BuildMenu")->GetComponent<BuildMenu>();
  }

  // A plain box, not a structure, whose near face (-Z) is at `face`.
  void Box(platform::Vector3 face) {
    platform::GameObject& box = scene.World().CreateGameObject("Box");
    // The box is 1 m deep, so its centre lies half a metre behind the wanted face: a face at z =
    // 4.9 gives a centre at 5.4.
    box.transform().SetPosition(face + platform::Vector3(0, 0, 0.5f));
    box.AddComponent<platform::BoxCollider>().size = platform::Vector3(6, 6, 1);
  }

  // A 1 m catalogue block with a collider, centred at `at`.
  platform::GameObject& Block(platform::Vector3 at, float yaw = 0) {
    platform::GameObject& block = *platform::Content::Instantiate(scene.World(), "Blocks/Block");
    block.transform().SetPosition(at);
    block.transform().SetEulerAngles({0, yaw, 0});
    // The collider gives the aim something to hit. For a block centred at z = 3 the near face is
    // at z = 2.5.
    block.AddComponent<platform::BoxCollider>();
    return block;
  }

  // The ghost is brought up to date by the world step at the end, so keys, menu switches and the
  // weapon's name must be set before this call to count.
  void Look(platform::Vector3 from, float yaw = 0) {
    eye->SetPosition(from);
    eye->SetEulerAngles({0, yaw, 0});
    scene.World().Step(1.0f / 60);
  }

  platform::Transform& Ghost() { return building->BuildGhost->transform(); }
};

TEST_F(BuildingGhostTest, TheGhostShowsOnlyWhatTheAimMeetsWithinFiveMetres) {
  // The two distances lie on either side of the 5 m reach, so one pass expects the ghost and the
  // other expects none.
  for (float distance : {4.9f, 5.1f}) {
    Box({0, 0, distance});
    Look({0, 0, 0});
    EXPECT_EQ(building->canbuild, distance < 5) << distance;
    EXPECT_EQ(building->BuildGhost->ActiveSelf(), distance < 5) << distance;
    // Without this the box at 4.9 m would still be hit on the second pass. The step after it lets
    // the removal take effect before the next box is made.
    scene.World().Destroy(*scene.World().Find("Box"));
    scene.World().Step(1.0f / 60);
  }
}

TEST_F(BuildingGhostTest, AnotherWeaponInHandsHidesTheGhost) {
  Box({0, 0, 2});
  Look({0, 0, 0});
  // The ghost must be seen to work first, otherwise the checks after the renaming would pass for
  // the wrong reason.
  ASSERT_TRUE(building->canbuild);
  hammer.name = "Rifle";
  Look({0, 0, 0});
  EXPECT_FALSE(building->canbuild);
  EXPECT_FALSE(building->BuildGhost->ActiveSelf());
}

TEST_F(BuildingGhostTest, TheGridRoundsHalvesToEvenBeforeTheRowsOffset) {
  const platform::Vector3 offset = menu->Selected->Offset;
  // The aim from z = -3 meets this face after 2.75 m, at exactly (1.25, 0.75, -0.25). These values
  // have exact float forms, so they are true halves of a 0.1 m grid.
  Box({1.25f, 0.75f, -0.25f});
  menu->ToggleSnapping(true);
  Look({1.25f, 0.75f, -3});
  // In tenths the hit is 12.5, 7.5 and -2.5, which go to the even 12, 8 and -2. Rounding away from
  // zero would give 1.3 and -0.3 instead. The row's offset is added afterwards and is not rounded
  // itself.
  ExpectNear(Ghost().Position(), platform::Vector3(1.2f, 0.8f, -0.2f) + offset, "on the grid");
  menu->ToggleSnapping(false);
  Look({1.25f, 0.75f, -3});
  ExpectNear(Ghost().Position(), platform::Vector3(1.25f, 0.75f, -0.25f) + offset, "off the grid");
  EXPECT_EQ(building->LookingAt.Get(), nullptr) << "a plain box is no structure";
}

TEST_F(BuildingGhostTest, SnapKeysMirrorTheGhostAcrossTheNearestPointOfTheBlockLookedAt) {
  platform::ScriptedInput keys(scene.World().GetSystem<platform::InputSystem>());
  platform::GameObject& block = Block({0, 0.5f, 3});
  struct Case {
    bool control, shift;
    platform::Vector3 want;
    const char* what;
  };
  // The aim hits the near face at (0.3, 0.5, 2.5). With Control the nearest face point is (0, 0.5,
  // 2.5), and mirroring the centre (0, 0.5, 3) across it gives z = 2. With Shift the nearest edge
  // point is (0.5, 0.5, 2.5), which gives (1, 0.5, 2). Only the case without a key adds the row's
  // offset.
  for (const Case& c : {Case{true, true, {0, 0.5f, 2}, "Control wins: the near face"},
                        Case{false, true, {1, 0.5f, 2}, "Shift: the near right edge"},
                        Case{false, false, platform::Vector3(0.3f, 0.5f, 2.5f) + menu->Selected->Offset,
                             "no key: at the hit"}}) {
    if (c.control) keys.PressKey(platform::KeyCode::LeftControl);
    if (c.shift) keys.PressKey(platform::KeyCode::LeftShift);
    Look({0.3f, 0.5f, 0});
    EXPECT_EQ(building->LookingAt.Get(), &block) << c.what;
    ExpectNear(Ghost().Position(), c.want, c.what);
    if (c.control) keys.ReleaseKey(platform::KeyCode::LeftControl);
    if (c.shift) keys.ReleaseKey(platform::KeyCode::LeftShift);
    // From here the block is 12.5 m off, out of reach, so a frame passes with the keys up and no
    // snap before the next case.
    Look({0, 0, -10});
  }
}

TEST_F(BuildingGhostTest, ASnapTurnsTheGhostLikeTheBlock) {
  platform::ScriptedInput keys(scene.World().GetSystem<platform::InputSystem>());
  // Turned by 90 degrees, the block shows the eye what is a side face in its own axes, so the snap
  // point has to be found in world space.
  Block({0, 0.5f, 3}, 90);
  keys.PressKey(platform::KeyCode::LeftControl);
  Look({0.1f, 0.5f, 0});
  ExpectNear(Ghost().Position(), {0, 0.5f, 2}, "mirrored across the face toward the eye");
  EXPECT_NEAR(Ghost().EulerAngles().y, 90, 1e-3f);
}

TEST_F(BuildingGhostTest, TheMenusRotationTurnsTheGhostAndThePlayersYawOnlyWhenAsked) {
  Box({0, 0, -3});
  menu->Rotation = 45;
  for (bool withPlayer : {false, true}) {
    menu->ToggleRotateWithPlayer(withPlayer);
    // The eye stands 1 m from the box with a yaw of 10, so the ghost's yaw is 45 from the menu
    // alone and 45 + 10 = 55 with the player's added.
    Look({0, 0, -4}, 10);
    EXPECT_NEAR(Ghost().LocalEulerAngles().y, withPlayer ? 55 : 45, 1e-3f) << withPlayer;
  }
}

TEST_F(BuildingGhostTest, AimingAwayFromAStructureClearsWhatIsLookedAt) {
  Block({0, 0.5f, 3});
  Look({0, 0.5f, 0});
  ASSERT_NE(building->LookingAt.Get(), nullptr);
  // The box gives the aim a hit 2 m away that is no structure, so the clearing is tested on a hit
  // and not just on empty air.
  Box({0, 0, -2});
  Look({0, 0, -4});
  EXPECT_EQ(building->LookingAt.Get(), nullptr);
}

TEST(BuildingSnapPoints, TheNearestChildWithTheTagWinsAndTheFirstOfEquals) {
  StructureTestScene scene;
  platform::GameObject& root = scene.World().CreateGameObject("Root");
  // Children are made in call order, which decides ties. The returned transform lets the test
  // compare by identity and not by position.
  const auto point = [&](const char* name, const char* tag, platform::Vector3 at) -> platform::Transform& {
    platform::GameObject& child = scene.World().CreateGameObject(name, &root.transform());
    child.SetTag(tag);
    child.transform().SetPosition(at);
    return child.transform();
  };
  platform::Transform& first = point("A", Building::kSnapPointTag, {1, 0, 0});
  point("B", Building::kSnapPointTag, {-1, 0, 0});
  platform::Transform& face = point("C", Building::kSnapPointFaceTag, {0, 0, 0});
  // A and B are both 1 m from the origin, so the earlier child A wins. C is at distance 0 but has
  // the other tag and is passed over.
  EXPECT_EQ(Building::GetClosestSnapPoint(&root, {0, 0, 0}, Building::kSnapPointTag), &first);
  EXPECT_EQ(Building::GetClosestSnapPoint(&root, {0, 0, 0}, Building::kSnapPointFaceTag), &face);
  EXPECT_EQ(Building::GetClosestSnapPoint(&root, {0, 0, 0}, "Other"), nullptr);
}

}  // namespace
