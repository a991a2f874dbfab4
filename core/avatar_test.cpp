// The avatar's own logic on one peer: the held weapon's models and pose, the nameplate's fade, the
// ground test for grass and the footsteps that never repeat a clip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/destroy_timer.h"
#include "core/network_player.h"
#include "modes/bone_data.h"
#include "core/player_test_world.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/net/network_manager.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace {

using platform::Vector3;

// An avatar from its template beside the local player, not networked, so no one owns it.
class AvatarTest : public ::testing::Test {
 protected:
  // A constructor cannot use gtest's ASSERT macros, so a template that yields no object leaves
  // `avatar` null here and SetUp stops the test before its body dereferences it.
  AvatarTest() {
    scene.AddPlayer();
    platform::GameObject* object = platform::Content::Instantiate(scene.World(), "Network/Player");
    avatar = object ? object->GetComponent<NetworkPlayer>() : nullptr;
  }
  void SetUp() override { ASSERT_NE(avatar, nullptr); }
  // Answers for the first row with this name, so of two rows sharing a name the later one goes
  // unseen here. An unknown name reads as false, just like a hidden model.
  bool Shown(const std::string& name) const {
    for (const NetPlayerWeapon& weapon : avatar->weapons) {
      if (weapon.WeaponName == name) return weapon.WeaponInHands->ActiveSelf();
    }
    return false;
  }
  // Counts rows rather than names: each active model adds 1, so two visible rows with the same
  // name give 2.
  int Shown() const {
    int count = 0;
    for (const NetPlayerWeapon& weapon : avatar->weapons) count += weapon.WeaponInHands->ActiveSelf();
    return count;
  }
  // Read back from the animator, so the tests check the pose that reached the animation and not
  // merely the row's HoldTypeAnimId.
  int HoldingType() const { return avatar->Anim->GetInteger("HoldingType"); }

  PlayerTestWorld scene;
  NetworkPlayer* avatar = nullptr;
};

TEST_F(AvatarTest, TheHeldWeaponShowsWithItsHoldPoseAndAnUnknownNameHidesEveryModel) {
  avatar->WeaponChanged(NetworkString(), NetworkString("M1911"));
  EXPECT_TRUE(Shown("M1911"));
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(HoldingType(), 2);
  ASSERT_NE(avatar->SelectedWeapon(), nullptr);
  EXPECT_EQ(avatar->SelectedWeapon()->WeaponName, "M1911");
  // No row matches "Nothing", so the visible model goes off and the pose falls back to 0, while
  // the selection stays on the last weapon that was found.
  avatar->WeaponChanged(NetworkString("M1911"), NetworkString("Nothing"));
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(HoldingType(), 0);
  EXPECT_EQ(avatar->SelectedWeapon()->WeaponName, "M1911");  // kept
  // Two rows of one name: both show, the later one is selected and sets the pose.
  avatar->weapons[5].WeaponName = "Rifle";
  avatar->WeaponChanged(NetworkString(), NetworkString("Rifle"));
  EXPECT_EQ(Shown(), 2);
  // `selectedWeapon` is an index into `weapons`, which tells the two equal names apart where a
  // comparison of WeaponName could not.
  EXPECT_EQ(avatar->selectedWeapon, 5);
  EXPECT_EQ(HoldingType(), avatar->weapons[5].HoldTypeAnimId);
}

TEST_F(AvatarTest, EveryWeaponOfTheTableHasItsModelAndNoFlashForMeleeThrowablesOrLaunchers) {
  const std::vector<WeaponData>& table = WeaponController::instance.Get()->weapons;
  // The loop reads both lists with one index, so differing sizes must end the test here.
  ASSERT_EQ(avatar->weapons.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const NetPlayerWeapon& row = avatar->weapons[i];
    EXPECT_EQ(row.WeaponName, table[i].name);
    EXPECT_NE(row.WeaponInHands->GetComponent<platform::Collider>(), nullptr) << row.WeaponName;
    // Hold types 2 and 3 are the ones expected to flash. M1911 is held with 2, so its row must
    // have a flash; a row with any other number must not.
    const bool flash = row.HoldTypeAnimId == 2 || row.HoldTypeAnimId == 3;
    EXPECT_EQ(row.MuzzleFlash, flash) << row.WeaponName;
  }
}

// The expected alpha is 4 minus the distance in metres: 3.5 m gives 0.5 and 4 m gives 0. It is not
// capped at 1, so 2 m gives 2.
TEST_F(AvatarTest, TheNameplateFadesBetweenThreeAndFourMetres) {
  scene.Frames(50);  // the player has settled on the floor
  const Vector3 eye = scene.Camera().transform().Position();
  // The plate does not sit at the avatar's origin. Subtracting this offset below puts the plate
  // itself, not the avatar's root, at the wanted distance from the eye.
  const Vector3 plateOffset = avatar->NicknamePlate->Position() - avatar->transform().Position();
  for (auto [distance, alpha] : std::vector<std::pair<float, float>>{{2, 2}, {3.5f, 0.5f}, {4, 0}}) {
    avatar->transform().SetPosition(eye + Vector3(0, 0, distance) - plateOffset);
    scene.Frames(1);
    // The camera is read again because it may have moved during the frame. The loose check
    // confirms that the plate is about where the case wants it; the tight one compares the alpha
    // with the distance actually measured.
    const Vector3 now = scene.Camera().transform().Position();
    const float expected = 4 - glm::distance(now, avatar->NicknamePlate->Position());
    EXPECT_NEAR(expected, alpha, 0.05f) << distance;
    EXPECT_NEAR(avatar->nickText->color.a, expected, 1e-3f) << distance;
  }
}

TEST_F(AvatarTest, GrassIsATaggedGroundOrAStructureOfAGrassMaterial) {
  platform::GameObject& ground = scene.Block("Ground", {30, -0.5f, 30}, {4, 1, 4});
  avatar->transform().SetPosition({30, 1, 30});
  auto& renderer = ground.AddComponent<platform::MeshRenderer>();
  auto grassy = std::make_shared<platform::Material>();
  grassy->name = "Dark Grass";
  struct Case {
    const char* tag;
    platform::MaterialPtr material;
    bool grass;
  };
  // The "Grass" tag is enough without a material, "QuadTreeParent" also needs a material named as
  // grass, and a grass material under another tag does not count.
  for (const Case& c : {Case{"Grass", nullptr, true}, Case{"QuadTreeParent", grassy, true},
                        Case{"QuadTreeParent", std::make_shared<platform::Material>(), false},
                        Case{"Untagged", grassy, false}}) {
    ground.SetTag(c.tag);
    // The first case puts a null entry in the list, so the ground test has to cope with a renderer
    // whose material is missing.
    renderer.sharedMaterials = {c.material};
    scene.Frames(1);
    EXPECT_EQ(avatar->StandingOnGrass(), c.grass) << c.tag;
  }
  avatar->transform().SetPosition({30, 12, 30});  // nothing within 10 m below
  scene.Frames(1);
  EXPECT_FALSE(avatar->StandingOnGrass());
}

TEST_F(AvatarTest, TheBodySettingDecidesTheBodyAndHowLongTheDroppedWeaponStays) {
  avatar->WeaponChanged(NetworkString(), NetworkString("M1911"));
  struct Case {
    float setting;
    std::size_t bodies;
    std::size_t weapons;
    bool timed;
  };
  std::size_t bodies = 0;
  // A setting of -1 leaves neither body nor weapon, 0 leaves both without a timer, and 15 leaves
  // both with one.
  for (const Case& c : {Case{-1, 0, 0, false}, Case{0, 1, 1, false}, Case{15, 1, 1, true}}) {
    SettingsManager::BodyDespawnTime = c.setting;
    // What earlier cases dropped is still in the world, so timers and rigidbodies are compared
    // with the counts taken just before this ragdoll.
    const std::size_t timersBefore = scene.World().FindObjectsOfType<DestroyTimer>().size();
    const std::size_t rigidBefore = scene.World().FindObjectsOfType<platform::Rigidbody>().size();
    avatar->CreateRagdoll();
    scene.Frames(1);
    const std::size_t now = scene.World().FindObjectsOfType<BoneData>().size() - 1;  // the avatar's own
    EXPECT_EQ(now - bodies, c.bodies) << c.setting;
    // Keeps the running total for the next case: after setting 0 it is 1, so setting 15 sees 2 and
    // counts 2 - 1 = 1 new body.
    bodies = now;
    const std::size_t timers = scene.World().FindObjectsOfType<DestroyTimer>().size() - timersBefore;
    // The body's own timer and the dropped weapon's.
    EXPECT_EQ(timers, c.timed ? 2u : 0u) << c.setting;
    const std::size_t rigid = scene.World().FindObjectsOfType<platform::Rigidbody>().size() - rigidBefore;
    // The number of new rigidbodies is left open; the case fixes just whether any appeared.
    EXPECT_EQ(rigid > 0, c.weapons > 0) << c.setting;
  }
  // The setting belongs to the class and not to the fixture, so it is put back for the tests that
  // follow.
  SettingsManager::BodyDespawnTime = 0;
}

// The host alone, whose own avatar relays its footsteps back to itself.
class FootstepTest : public ::testing::Test {
 protected:
  FootstepTest() : scene(true, true, true) {
    scene.AddPlayer();
    Networking::RunningSingleplayer = false;
    platform::GameObject& net = scene.World().CreateGameObject("NetworkManager");
    manager = &net.AddComponent<platform::NetworkManager>();
    // Has to be set before StartHost, which spawns the host's avatar from this template.
    manager->PlayerTemplate = "Network/Player";
    manager->StartHost();
    scene.Frames(2);
    avatar = PlayerController::GetLocalNetPlayer();
  }
  // Requests `count` footsteps and returns the step clips that reached the audio backend, in
  // playing order. A silent step adds nothing, so the result can be shorter than `count`.
  std::vector<std::string> Steps(int count) {
    std::vector<std::string> played;
    auto& backend = static_cast<platform::NullAudioBackend&>(scene.World().GetSystem<platform::AudioSystem>().Backend());
    for (int i = 0; i < count; ++i) {
      // The backend's list keeps growing, so each step looks just at the entries added after this
      // mark, and the name filter drops other sounds played in the same frame.
      const std::size_t before = backend.Plays().size();
      avatar->PlayFootStep_ServerRpc();
      // The frame lets the relayed call come back and play before the next step is asked for.
      scene.Frames(1);
      for (std::size_t k = before; k < backend.Plays().size(); ++k) {
        if (backend.Plays()[k].clip.find("Step") != std::string::npos) played.push_back(backend.Plays()[k].clip);
      }
    }
    return played;
  }

  PlayerTestWorld scene;
  platform::NetworkManager* manager = nullptr;
  NetworkPlayer* avatar = nullptr;
};

TEST_F(FootstepTest, TwoClipsNeverRepeatOneClipAlwaysPlaysNoneIsSilent) {
  ASSERT_NE(avatar, nullptr);
  PlayerController& player = *scene.player;
  player.FootstepInterval = 1000;  // only the test's steps
  player.FloorSteps = {"FloorStep1", "FloorStep2"};
  const std::vector<std::string> two = Steps(12);
  // Twelve entries for twelve steps also rule out a step that was silent or played twice.
  ASSERT_EQ(two.size(), 12u);
  // With two clips, never repeating means strict alternation. Twelve steps give 11 pairs, so a
  // plain random pick would pass about once in 2048 runs.
  for (std::size_t i = 1; i < two.size(); ++i) EXPECT_NE(two[i], two[i - 1]) << i;
  // With a single clip there is no other to switch to, so the no-repeat rule has to give way and
  // not search forever.
  player.FloorSteps = {"FloorStep3"};
  EXPECT_EQ(Steps(3), (std::vector<std::string>{"FloorStep3", "FloorStep3", "FloorStep3"}));
  player.FloorSteps.clear();
  EXPECT_TRUE(Steps(3).empty());
}

}  // namespace
