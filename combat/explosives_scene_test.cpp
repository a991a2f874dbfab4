// The DestructionTest level as a player finds it, headless: the sledgehammer breaks a crate, a shot
// barrel sets off the other, a C4 charge sticks to the wall and goes off with the fire button, a
// grenade goes off 3 s after the throw and a rocket blows up on the wall, not in its shooter's face.
#include <gtest/gtest.h>

#include <string>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "combat/explosion.h"
#include "combat/explosive.h"
#include "combat/player_inventory.h"
#include "combat/throwable.h"
#include "combat/weapon_controller.h"
#include "core/player_camera_control.h"
#include "core/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "world/prop_breakable.h"
#include "world/structure_test_scene.h"

namespace {

using platform::Vector3;

// The tests play the loaded level through the player's singletons: Aim places and turns the
// player, Hold puts a weapon in the hands, and the rig's calls stand in for the fire and throw
// buttons. Time then advances in fixed 0.02 s frames, and the result is read from the props,
// plates and explosions in the world. Aim comes before Hold in each test, and a shot goes where
// the camera was last turned.
class ExplosivesSceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.02f;

  void SetUp() override {
    // The types and the scene loader must be in place before the level is loaded, and the session
    // must run before it too. The five frames let the player appear, which the assertion confirms,
    // as the helpers dereference its instance.
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
    platform::Log::SetEcho(false);
    ASSERT_TRUE(StartSinglePlayerSession(world));
    world.LoadScene("DestructionTest");
    Frames(5);
    ASSERT_NE(PlayerController::instance.Get().Get(), nullptr);
  }
  void TearDown() override { platform::Log::SetEcho(true); }

  void Frames(int n) { world.StepFrames(n, kFrame); }
  void Seconds(float s) { world.StepSeconds(s, kFrame); }
  // Stands with the feet at `feet` and looks at `target`.
  void Aim(Vector3 feet, Vector3 target) {
    PlayerController& player = *PlayerController::instance.Get();
    // The player's transform sits 1 m above the feet.
    player.transform().SetPosition(feet + Vector3(0, 1, 0));
    // The camera needs a frame to follow the player before its position is read as the eye.
    Frames(1);
    const Vector3 eye = PlayerCameraControl::instance->transform().Position();
    const Vector3 d = target - eye;
    // `rot` holds pitch and yaw in degrees, with pitch negative when looking up. A target 2 m
    // ahead along z and 2 m above the eye gives pitch -45 and yaw 0; one straight along +x gives
    // yaw 90. Using the horizontal length for the pitch keeps it independent of the yaw.
    PlayerCameraControl::instance->rot = {-glm::degrees(std::atan2(d.y, glm::length(Vector3(d.x, 0, d.z)))),
                                          glm::degrees(std::atan2(d.x, d.z)), 0};
    Frames(2);
  }
  InventoryItem& Hold(const std::string& name) {
    PlayerInventory& inventory = *PlayerInventory::instance.Get();
    if (!inventory.HasItem(name)) inventory.GiveItem(name);
    // The slot is searched by name because its index depends on what the player already carries.
    for (std::size_t i = 0; i < inventory.items.size(); ++i) {
      if (inventory.items[i]->WeaponData->name == name) inventory.SelectWeapon(static_cast<std::int32_t>(i), false);
    }
    Frames(1);
    Rig().HandAnim->Play(name + "Take", 3);
    Frames(1);
    return *inventory.WeaponInHands;
  }
  WeaponController& Rig() { return *WeaponController::instance.Get(); }
  int Count(const char* templateName) {
    int n = 0;
    // The full name must match, so the remains called WoodenCrateBroken do not count as a crate.
    for (PropBreakable* prop : world.FindObjectsOfType<PropBreakable>()) n += prop->gameObject().Name() == templateName;
    return n;
  }
  std::vector<Explosion*> Blasts() { return world.FindObjectsOfType<Explosion>(); }
  int WallPlates() { return StructureTestScene::PlateCount(*world.Find("Wall")); }

  platform::World world{"level"};
};

TEST_F(ExplosivesSceneTest, TheSledgehammerBreaksACrate) {
  ASSERT_EQ(Count("WoodenCrate"), 3);
  Aim({6.5f, 0, -4.8f}, {6.5f, 0.4f, -3.5f});
  Hold("SledgeHammer");
  for (int i = 0; i < 2; ++i) {
    Rig().OnHit();
    Frames(1);
  }
  // One of three is gone, so the two blows broke only the crate aimed at.
  EXPECT_EQ(Count("WoodenCrate"), 2);
  EXPECT_NE(world.Find("WoodenCrateBroken"), nullptr) << "its planks";
}

TEST_F(ExplosivesSceneTest, AShotBarrelSetsOffTheOther) {
  ASSERT_EQ(Count("ExplosiveBarrel"), 2);
  // Aims at 0.45 m, the height at which barrels are placed elsewhere in these tests, to hit the
  // body and not the floor.
  Aim({0, 0, -6}, {-7.5f, 0.45f, -1.5f});
  Hold("M1911");
  for (int i = 0; i < 2; ++i) {
    Rig().OnHit();
    Frames(1);
  }
  // Time for two delays in a row: the shot barrel's, then that of the barrel its blast breaks. At
  // the default bound of 0.2 s each that is at most 0.4 s.
  Seconds(1);
  EXPECT_EQ(Count("ExplosiveBarrel"), 0);
  EXPECT_EQ(Blasts().size(), 2u);
}

TEST_F(ExplosivesSceneTest, AC4ChargeSticksToTheWallAndGoesOffWithTheFireButton) {
  const int plates = WallPlates();
  Aim({0, 0, -3}, {0, 1.8f, 2});
  Hold("C4");
  Rig().ThrowButtonPressed();
  // Covers the throwing motion and the flight to the wall.
  Seconds(1.2f);
  Throwable* charge = world.FindObjectOfType<Throwable>();
  ASSERT_NE(charge, nullptr);
  EXPECT_TRUE(charge->rb->isKinematic) << "stuck";
  // The wall stands at z = 2 and its near face about 0.1 m closer to the player.
  EXPECT_NEAR(charge->transform().Position().z, 1.9f, 0.05f) << "on the wall's face";
  // With the C4 still in the hands, the same call that shoots a gun detonates the charge.
  Rig().OnHit();
  Seconds(0.5f);
  EXPECT_EQ(world.FindObjectOfType<Throwable>(), nullptr);
  ASSERT_EQ(Blasts().size(), 1u);
  EXPECT_NE(WallPlates(), plates);
}

TEST_F(ExplosivesSceneTest, AGrenadeGoesOffThreeSecondsAfterTheThrow) {
  Aim({0, 0, -6}, {3, 1.5f, -1});
  Hold("Grenade");
  Rig().ThrowButtonPressed();
  // The throw leaves the hand about 0.3 s after the button, so this stops 0.1 s short of the 3 s
  // fuse. The 0.2 s added below carries it past.
  Seconds(0.3f + 2.9f);
  EXPECT_TRUE(Blasts().empty());
  ASSERT_NE(world.FindObjectOfType<Throwable>(), nullptr);
  EXPECT_GT(platform::Distance(world.FindObjectOfType<Throwable>()->transform().Position(), Vector3(0, 1, -6)), 4)
      << "thrown, not dropped";
  Seconds(0.2f);
  EXPECT_EQ(Blasts().size(), 1u);
}

TEST_F(ExplosivesSceneTest, ARocketBlowsUpOnTheWall) {
  const int plates = WallPlates();
  Aim({0, 0, -6}, {0.5f, 1.5f, 2});
  Hold("RPG");
  Rig().OnHit();
  Seconds(0.5f);
  const std::vector<Explosion*> blasts = Blasts();
  ASSERT_EQ(blasts.size(), 1u);
  // The accepted range is z = 1.3 to 2.1, while the shooter stands at z = -6, so a blast at the
  // muzzle would fail by metres.
  EXPECT_NEAR(blasts.front()->transform().Position().z, 1.7f, 0.4f) << "at the wall";
  // The wall's plates are worked off over later frames, so they are counted well after the blast.
  Seconds(1);
  EXPECT_NE(WallPlates(), plates);
}

}  // namespace
