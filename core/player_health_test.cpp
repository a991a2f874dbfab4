// The local player's health: hits, healing, regeneration, the fall death, death and respawn by mode.
#include <gtest/gtest.h>

#include "core/player_test_world.h"
#include "modes/gamemode_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"

namespace {

using platform::Vector3;
using Mode = GamemodeManager::Gamemode;

class HealthTest : public ::testing::Test {
 protected:
  // The HUD has to exist because Bar and the interface checks read it. The spawn point stands at
  // (5, 1, 5) so that a respawn shows in the player's position.
  void SetUp() override {
    GamemodeManager::CurrentGamemode = Mode::Demolition;
    ASSERT_NE(platform::Content::Instantiate(scene.World(), "Ui/Hud"), nullptr);
    player = &scene.AddPlayer();
    spawn = &scene.World().CreateGameObject("Spawn");
    spawn->SetTag("Spawnpoint");
    spawn->transform().SetPosition({5, 1, 5});
    scene.Frames(2);
  }
  void Hit(float force, const char* tag = "", DamageData::DamageType type = DamageData::DamageType::Default) {
    player->Damage(DamageData({}, 0, force, nullptr, nullptr, std::string(tag), type));
  }
  // Sounds start at the end of the frame.
  int Played(const std::string& clip) {
    scene.Frames(1);
    auto& backend = static_cast<platform::NullAudioBackend&>(scene.World().GetSystem<platform::AudioSystem>().Backend());
    int count = 0;
    // Counts over the backend's whole list, so plays from earlier in the test are included and a
    // second call gives the running total.
    for (const auto& play : backend.Plays()) count += play.clip == clip;
    return count;
  }
  float Bar() const { return UiButtons::instance.Get()->HealthFill->fillAmount; }

  PlayerTestWorld scene{true, false, false};
  PlayerController* player = nullptr;
  platform::GameObject* spawn = nullptr;
};

struct DamageCase {
  const char* name;
  float startHealth;
  float force;
  const char* tag;
  float health;
  bool alive;
};

class DamageTableTest : public HealthTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageTableTest, HealthFallsOrRisesAndEndsAtZero) {
  const DamageCase& c = GetParam();
  player->Health = c.startHealth;
  Hit(c.force, c.tag);
  EXPECT_FLOAT_EQ(player->Health, c.health);
  EXPECT_EQ(player->Alive, c.alive);
}

// A head hit counts double, 100 - 2 * 30 = 40, and an untagged one costs its plain force. Results
// stay within 0 and 100: 25 - 30 ends at 0, and 95 + 20 ends at 100.
INSTANTIATE_TEST_SUITE_P(
    Hits, DamageTableTest,
    ::testing::Values(DamageCase{"Head", 100, 30, "Head", 40, true}, DamageCase{"Body", 100, 30, "", 70, true},
                      DamageCase{"ExactlyZero", 30, 30, "", 0, false}, DamageCase{"BelowZero", 25, 30, "", 0, false},
                      DamageCase{"NegativeHeals", 50, -20, "", 70, true},
                      DamageCase{"NegativeHealsToAtMost100", 95, -20, "", 100, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(HealthTest, AHeadHitPlaysTheHeadShotSoundAndTheBarFollows) {
  Hit(30, "Head");
  EXPECT_FLOAT_EQ(player->Health, 40);
  EXPECT_FLOAT_EQ(Bar(), 0.4f);
  EXPECT_EQ(Played("HeadShot"), 1);
  // An untagged hit must leave the running count of head shot sounds at one.
  Hit(30);
  EXPECT_EQ(Played("HeadShot"), 1);
}

TEST_F(HealthTest, TheDeadAreNotHurtAgain) {
  Hit(100);
  ASSERT_FALSE(player->Alive);
  int deaths = 0;
  // Subscribed after the fatal hit, so the counter can only see a second death.
  PlayerController::onPlayerDied->Subscribe([&] { ++deaths; });
  Hit(30);
  EXPECT_EQ(deaths, 0);
  EXPECT_FLOAT_EQ(player->Health, 0);
}

TEST_F(HealthTest, DeathShowsTheDeathCameraAndRespawnComesTwoSecondsLaterAtASpawnPoint) {
  int deaths = 0;
  PlayerController::onPlayerDied->Subscribe([&] { ++deaths; });
  Hit(150);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(player->Alive);
  EXPECT_TRUE(player->DeathCam->ActiveSelf());
  EXPECT_FALSE(player->Camera->Enabled());
  EXPECT_TRUE(player->rb->isKinematic);
  EXPECT_FALSE(UiButtons::instance.Get()->PlayerInterface->ActiveSelf());
  EXPECT_FLOAT_EQ(Bar(), 0);
  scene.Frames(95);  // 1.9 s
  EXPECT_FALSE(player->Alive);
  // Ten more frames of 0.02 s bring the time to 2.1 s, just past the two-second delay.
  scene.Frames(10);
  EXPECT_TRUE(player->Alive);
  EXPECT_FLOAT_EQ(player->Health, 100);
  EXPECT_FLOAT_EQ(Bar(), 1);
  EXPECT_FALSE(player->DeathCam->ActiveSelf());
  EXPECT_TRUE(player->Camera->Enabled());
  EXPECT_FALSE(player->rb->isKinematic);
  EXPECT_TRUE(UiButtons::instance.Get()->PlayerInterface->ActiveSelf());
  // The tolerance allows for movement in the few frames between the respawn and this check.
  EXPECT_LT(glm::distance(player->transform().Position(), Vector3(5, 1, 5)), 0.2f);
}

struct ModeCase {
  const char* name;
  Mode mode;
  bool regenerates;
  bool respawns;
};

class ModeRulesTest : public HealthTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeRulesTest, RegenerationAndRespawnFollowTheMode) {
  const ModeCase& c = GetParam();
  GamemodeManager::CurrentGamemode = c.mode;
  Hit(50);
  scene.Frames(245);  // 4.9 s: nothing yet
  EXPECT_FLOAT_EQ(player->Health, 50);
  // After these frames 350 have passed, 7 s in all. Healing that starts 5 s after the hit has then
  // run for 2 s at 10 a second, so 50 becomes 70, give or take the frames at either end.
  scene.Frames(105);  // then 10 a second for about 2 s
  if (c.regenerates) {
    EXPECT_NEAR(player->Health, 70, 1.0f);
    // Six more seconds are twice what the last 30 points need, so the value must have stopped
    // exactly at 100.
    scene.Frames(300);
    EXPECT_FLOAT_EQ(player->Health, 100);
  } else {
    EXPECT_FLOAT_EQ(player->Health, 50);
  }
  // The hit is fatal from 100 and from 50 alike, and the 150 frames after it are 3 s, longer than
  // the respawn delay.
  Hit(100);
  scene.Frames(150);
  EXPECT_EQ(player->Alive, c.respawns);
}

// The four modes cover each combination of the two flags, so neither rule can be derived from the
// other.
INSTANTIATE_TEST_SUITE_P(Modes, ModeRulesTest,
                         ::testing::Values(ModeCase{"Demolition", Mode::Demolition, true, true},
                                           ModeCase{"Siege", Mode::Siege, false, false},
                                           ModeCase{"Building", Mode::Building, false, true},
                                           ModeCase{"Deathmatch", Mode::Deathmatch, true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(HealthTest, FireHurtsWithoutTheHeadShotSound) {
  Hit(20, "", DamageData::DamageType::Fire);
  EXPECT_FLOAT_EQ(player->Health, 80);
  EXPECT_EQ(Played("HeadShot"), 0);
}

TEST_F(HealthTest, FallingBelowTheDeathHeightKillsOnceEvenAtFullHealth) {
  GamemodeManager::CurrentGamemode = Mode::Siege;  // no respawn to end the fall
  int deaths = 0;
  PlayerController::onPlayerDied->Subscribe([&] { ++deaths; });
  // He starts one metre above the limit of -150 and the frames go on after he has crossed it, so a
  // death repeated every frame would push the count past one.
  player->transform().SetPosition({0, -149, 40});
  scene.Frames(100);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(player->Alive);
  EXPECT_LT(player->transform().Position().y, -150);
}

}  // namespace
