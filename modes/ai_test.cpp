// The AI soldier's body and weapons on a headless host: difficulty scaling, perception, the firing
// cadence and shots, movement and footsteps, and the bone copy of ragdolls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "modes/ai_test_world.h"
#include "modes/ai_weapon.h"
#include "modes/bone_data.h"
#include "modes/lobby_settings.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/base/log.h"
#include "platform/nav/nav_link.h"
#include "platform/object/content.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/clock.h"

namespace {

using platform::Vector3;

TEST(AiDifficulty, ScalesEachRowByTheChosenLevel) {
  struct Case {
    int difficulty;
    float speed, recoil, spread, range;
    int rewardMin, rewardMax;
    float damage, interval;
    bool logs;
  };
  // Range 10 and the rewards 10 to 30 are the row's defaults; the rest starts from the values set
  // in the loop. Level 1 changes nothing. Level 2 gives recoil 4 / 1.5, range 10 x 1.2 = 12,
  // damage 8 x 1.1 = 8.8 and interval 0.5 x 0.9 = 0.45; level 3 doubles range and damage and
  // triples the rewards. Levels outside 0 to 3 leave the row as it is, but of the two tried only
  // -1 logs an error.
  const Case cases[] = {
      {0, 0.9f, 6, 3, 10, 10, 30, 8, 0.5f, false},
      {1, 1, 4, 2, 10, 10, 30, 8, 0.5f, false},
      {2, 1.2f, 4 / 1.5f, 2 / 1.5f, 12, 20, 60, 8.8f, 0.45f, false},
      {3, 1.2f, 2, 1, 20, 30, 90, 16, 0.4f, false},
      {-1, 1, 4, 2, 10, 10, 30, 8, 0.5f, true},
      {7, 1, 4, 2, 10, 10, 30, 8, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
    platform::LogCapture log;
    AiWeapon row;
    row.recoil = 4;
    row.Spread = 2;
    row.damage = 8;
    row.Interval = 0.5f;
    // Two equal rows show that scaling goes through the whole list and that one row's result does
    // not feed into the next.
    std::vector<AiWeapon> rows{row, row};
    ScaleForDifficulty(rows, c.difficulty);
    for (const AiWeapon& scaled : rows) {
      EXPECT_FLOAT_EQ(scaled.SpeedMultiplier, c.speed);
      EXPECT_FLOAT_EQ(scaled.recoil, c.recoil);
      EXPECT_FLOAT_EQ(scaled.Spread, c.spread);
      EXPECT_FLOAT_EQ(scaled.AttackRange, c.range);
      EXPECT_EQ(scaled.KillRewardMin, c.rewardMin);
      EXPECT_EQ(scaled.KillRewardMax, c.rewardMax);
      EXPECT_FLOAT_EQ(scaled.damage, c.damage);
      EXPECT_FLOAT_EQ(scaled.Interval, c.interval);
    }
    // One message for the call, although two rows were passed.
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "setting not working"), c.logs ? 1 : 0);
  }
}

TEST(AiDifficulty, TwoSoldiersFromOneTemplateAreEachScaledOnce) {
  AiTestWorld scene;
  LobbySetting difficulty;
  difficulty.SettingName = "difficulty";
  difficulty.Choice = 3;
  // The list is shared state that outlives the scene, so it has to be cleared again after use.
  LobbySettings::settinsGlobal = std::make_shared<LobbySettings::SettingList>(LobbySettings::SettingList{difficulty});
  std::vector<AiWeapons*> soldiers;
  for (float x : {0.0f, 3.0f}) {
    platform::GameObject* soldier = platform::Content::Instantiate("Ai/SiegeOperator", Vector3(x, 0, 0), platform::Identity());
    soldier->GetComponent<platform::NetworkObject>()->Spawn();
    soldiers.push_back(soldier->GetComponent<AiWeapons>());
  }
  // The soldiers read the setting while they start up, so it must stay in place for these frames.
  scene.Frames(2);
  // Cleared before the checks, because a failing ASSERT below would return at once and leave the
  // setting to later tests.
  LobbySettings::settinsGlobal = nullptr;
  for (AiWeapons* weapons : soldiers) {
    const AiWeapon& pistol = weapons->Weapons.front();
    ASSERT_EQ(pistol.WeaponName, "Pistol");
    // The pistol's 9 doubled once; scaling it twice would give 36. In the same way a second pass
    // would turn the range of 24 into 48 and the lowest reward of 30 into 90.
    EXPECT_FLOAT_EQ(pistol.damage, 18);
    EXPECT_FLOAT_EQ(pistol.AttackRange, 24);
    EXPECT_EQ(pistol.KillRewardMin, 30);
    EXPECT_EQ(pistol.KillRewardMax, 90);
  }
  soldiers[0]->Weapons.front().damage = 1;
  EXPECT_FLOAT_EQ(soldiers[1]->Weapons.front().damage, 18) << "each soldier owns its rows";
}

class AiPerceptionTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.Frames(1); }
  AiTarget* Nearest(AiBase& ai, bool onlyPlayer) { return ai.GetNearestVisibleTarget(onlyPlayer); }

  AiTestWorld scene;
};

// Each case places one player before a soldier at the origin that looks along +z, so the expected
// answer is that player or null.
TEST_F(AiPerceptionTest, FieldOfViewRespawnGraceAndDeath) {
  AiBase& ai = scene.Soldier({0, 0, 0});
  struct Case {
    const char* name;
    Vector3 at;
    bool clearlyVisible, alive;
    float sinceRespawn;
    bool onlyPlayer, seen;
  };
  // A player behind is noticed at 2 m but not at 10 m, unless VisibleForAiTimer is running. The
  // respawn grace ends somewhere between 2 and 2.6 s and counts only when players alone are asked
  // for; the same player is found at 2 s when any target will do.
  const Case cases[] = {
      {"2 m behind", {0, 0, -2}, false, true, 10, true, true},
      {"10 m behind", {0, 0, -10}, false, true, 10, true, false},
      {"10 m behind, clearly visible", {0, 0, -10}, true, true, 10, true, true},
      {"10 m ahead", {0, 0, 10}, false, true, 10, true, true},
      {"respawned 2 s ago", {0, 0, 5}, false, true, 2, true, false},
      {"respawned 2 s ago, any target", {0, 0, 5}, false, true, 2, false, true},
      {"respawned 2.6 s ago", {0, 0, 5}, false, true, 2.6f, true, true},
      {"dead", {0, 0, 5}, false, false, 10, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AiTarget& target = scene.PlayerTarget(c.at);
    NetworkPlayer& player = *target.GetComponent<NetworkPlayer>();
    player.Alive = c.alive;
    player.VisibleForAiTimer = c.clearlyVisible ? 1 : 0;
    // The respawn is dated back from the game clock instead of waiting, so early in the run the
    // value is negative: at 0.5 s, a respawn 10 s ago gives -9.5.
    player.WhenRespawned = static_cast<float>(platform::Time::GameTime()) - c.sinceRespawn;
    EXPECT_EQ(Nearest(ai, c.onlyPlayer), c.seen ? &target : nullptr);
    // The next case must begin with no player left, or the old one could be picked in its place.
    platform::Destroy(target.gameObject());
    scene.Frames(1);
  }
}

TEST_F(AiPerceptionTest, OtherTargetsAtAnyAngleWallsAndTheNearestWins) {
  AiBase& ai = scene.Soldier({0, 0, 0});
  // The crate is 10 m away, behind and to the side. A player 10 m behind goes unseen in the test
  // above, so the view angle evidently limits players and not other targets.
  AiTarget& crate = scene.Block("Crate", {6, 0.5f, -8}, {1, 1, 1}).AddComponent<AiTarget>();
  scene.Frames(1);
  EXPECT_EQ(Nearest(ai, false), &crate) << "a crate behind is seen at any angle";
  platform::Destroy(crate.gameObject());
  scene.Frames(1);
  AiBase& behind = scene.Soldier({0, 0, -10});
  // The searching soldier comes from the same helper and so carries an AiTarget as well, at
  // distance zero; the result shows that it does not pick itself.
  EXPECT_EQ(Nearest(ai, false), behind.GetComponent<AiTarget>()) << "another soldier at any angle";
  EXPECT_EQ(Nearest(ai, true), nullptr) << "a soldier is not a player";
  // Stands halfway to the other soldier and reaches from the ground to 3 m, so it cuts the line
  // between them.
  scene.Block("Wall", {0, 1.5f, -5}, {4, 3, 0.3f});
  scene.Frames(1);
  EXPECT_EQ(Nearest(ai, false), nullptr) << "the wall hides it";
  AiTarget& far = scene.PlayerTarget({0, 0, 8});
  // Its distance is the root of 3 x 3 + 6 x 6, about 6.7 m, against 8 m for the other player. The
  // one added next at (-3, 0, 6) is exactly as far, and comes later in the list because targets
  // are kept in order of creation.
  AiTarget& near = scene.PlayerTarget({3, 0, 6});
  EXPECT_EQ(Nearest(ai, false), &near);
  AiTarget& tie = scene.PlayerTarget({-3, 0, 6});
  EXPECT_EQ(Nearest(ai, false), &near) << "a tie keeps the first examined";
  (void)far;
  (void)tie;
}

TEST_F(AiPerceptionTest, RaysPassTwoOfTheAgentsOwnCollidersButNotThree) {
  for (int own : {2, 3}) {
    SCOPED_TRACE(std::to_string(own) + " own colliders");
    AiBase& ai = scene.Soldier({0, 0, 0});
    for (int i = 0; i < own; ++i) {
      // The parts stand at 0.6, 0.9 and 1.2 m ahead and are 0.1 m thick, so they do not overlap
      // and the ray to the target meets them one after another.
      platform::GameObject& part = scene.Block("Part", {0, 1.5f, 0.6f + 0.3f * static_cast<float>(i)}, {0.5f, 0.5f, 0.1f});
      // Parenting is what makes a part one of the soldier's own colliders and not an obstacle in
      // its way.
      part.transform().SetParent(&ai.transform(), true);
    }
    AiTarget& target = scene.PlayerTarget({0, 0, 6});
    scene.Frames(1);
    // Reads as an equivalence: with two parts the target must be found, with three it must not.
    EXPECT_EQ(Nearest(ai, false) == &target, own == 2);
    platform::Destroy(ai.gameObject());
    platform::Destroy(target.gameObject());
    scene.Frames(1);
  }
}

TEST(AiBoneData, CopiesTheSharedBonesAndWarnsOnceWhenCountsDiffer) {
  AiTestWorld scene(false);
  auto bones = [&](int count) -> BoneData& {
    platform::GameObject& body = scene.World().CreateGameObject("Body");
    BoneData& data = body.AddComponent<BoneData>();
    for (int i = 0; i < count; ++i) {
      platform::GameObject& bone = scene.World().CreateGameObject("Bone");
      // Makes each angle tell both body and bone: the body of three gets 13, 23 and 33 degrees,
      // the body of five 15, 25, 35, 45 and 55. A copy from the wrong bone or in the wrong
      // direction would show.
      bone.transform().SetLocalRotation(platform::Euler(10.0f * static_cast<float>(i + 1) + static_cast<float>(count), 0, 0));
      data.Bones.emplace_back(&bone.transform());
    }
    return data;
  };
  platform::LogCapture log;
  BoneData& three = bones(3);
  BoneData& five = bones(5);
  three.CopyFrom(five);
  // Repeated on purpose: the copy must work again, but without a second warning.
  three.CopyFrom(five);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(platform::Angle(three.Bones[i]->LocalRotation(), five.Bones[i]->LocalRotation()), 0, 1e-3f);
  }
  // Both hold 15, 25 and 35 in the shared bones by now, so this call is about the two extra bones
  // and about the warning of the other body. Three calls in all give two warnings.
  five.CopyFrom(three);
  EXPECT_NEAR(platform::EulerAngles(five.Bones[4]->LocalRotation()).x, 55, 1e-2f) << "a bone past the shorter list keeps its pose";
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "bone counts differ"), 2) << "once for each body";
}

}  // namespace

namespace {

class AiWeaponsTest : public ::testing::Test {
 protected:
  AiWeapons& Weapons(AiBase& ai) { return *ai.GetComponent<AiWeapons>(); }
  // A target box in front of the soldier's muzzle that records its hits.
  AiTarget& Probe(Vector3 centre, int layer = 0) {
    // AddProbe leaves its box under the name "Probe", by which it is looked up next. Renaming it
    // afterwards keeps a later call from finding an earlier box instead of the new one.
    probe = &scene.AddProbe(centre, {2, 3, 0.2f});
    platform::GameObject& box = *scene.World().Find("Probe");
    box.SetLayer(layer);
    box.SetName("Probed");
    return box.AddComponent<AiTarget>();
  }

  AiTestWorld scene;
  WeaponTestWorld::Probe* probe = nullptr;
};

TEST_F(AiWeaponsTest, FiresAtOnceThenEveryIntervalTimesTheMultiplier) {
  AiBase& ai = scene.Soldier({0, 0, 0});
  AiWeapons& weapons = Weapons(ai);
  weapons.SwitchWeapon(0);
  AiTarget& target = Probe({0, 1.4f, 5});
  // Holds the running total of hits just after the call in each frame, so a shot shows as a step
  // up at its index.
  int shotsAt[90] = {};
  for (int frame = 0; frame < 90; ++frame) {
    weapons.TryShootWeapon(target, 0.5f, false);
    shotsAt[frame] = static_cast<int>(probe->hits.size());
    scene.Frames(1);
  }
  EXPECT_EQ(shotsAt[0], 1) << "the first call fires at once";
  // 0.45 s x 0.5 runs out after ceil(0.225 / frame) counted-down frames; the next call fires.
  const int period = 1 + static_cast<int>(std::ceil(0.225f / AiTestWorld::kFrame - 1e-4f));
  EXPECT_EQ(shotsAt[period - 1], 1);
  EXPECT_EQ(shotsAt[period], 2);
  // The frame is 1/60 s, so 0.225 s is 13.5 frames, rounded up to 14, and the period is 15. Shots
  // fall on frames 0, 15, 30, 45, 60 and 75, which is 1 + 89 / 15 = 6 with whole-number division.
  // The small amount taken off before rounding keeps a float error from adding a frame when the
  // division comes out even.
  EXPECT_EQ(shotsAt[89], 1 + 89 / period);
  const DamageData& hit = probe->hits.front();
  EXPECT_EQ(hit.radius, 0);
  // The weapon's damage travels as the force of the hit; the radius of 0 marks a hit on one point
  // and not a blast.
  EXPECT_FLOAT_EQ(hit.force, 9);
  EXPECT_EQ(hit.collider.Get(), scene.World().Find("Probed")->GetComponent<platform::Collider>());
  EXPECT_FALSE(hit.damagedBy);
  // The fallback differs from the expected text, so a hit that carries no tag at all fails here.
  EXPECT_EQ(hit.ColliderTag.value_or("none"), "");
  EXPECT_EQ(hit.damageType, DamageData::DamageType::Default);
  EXPECT_GT(ai.CurrentRecoil.Value(), 0);
}

TEST_F(AiWeaponsTest, WithShootingOffNothingFiresAndTheCountdownFreezes) {
  AiBase& ai = scene.Soldier({0, 0, 0});
  AiWeapons& weapons = Weapons(ai);
  weapons.SwitchWeapon(0);
  AiTarget& target = Probe({0, 1.4f, 5});
  // One shot with shooting still on starts the countdown; it is the single hit expected at the
  // end.
  weapons.TryShootWeapon(target, 1, false);
  const float left = weapons.WeaponInterval;
  // Zeroed so that the recoil of a shot fired against the switch would show.
  ai.CurrentRecoil.SetValue(0);
  scene.modes->AiCanShoot = false;
  for (int frame = 0; frame < 60; ++frame) {
    weapons.TryShootWeapon(target, 1, false);
    // Both ways of firing are tried, because the switch has to stop a direct Shoot as well as the
    // timed one.
    weapons.Shoot(target, true);
    scene.Frames(1);
  }
  EXPECT_EQ(probe->hits.size(), 1u);
  EXPECT_EQ(ai.CurrentRecoil.Value(), 0);
  // An exact comparison is right, since a frozen countdown is not touched at all.
  EXPECT_EQ(weapons.WeaponInterval, left);
}

TEST_F(AiWeaponsTest, AShotHurtsTheAiLayerOnlyWithFriendlyFire) {
  for (bool aiLayer : {false, true}) {
    for (bool friendly : {false, true}) {
      SCOPED_TRACE(std::string(aiLayer ? "Ai layer" : "Default layer") + (friendly ? ", friendly fire" : ""));
      AiBase& ai = scene.Soldier({0, 0, 0});
      AiWeapons& weapons = Weapons(ai);
      weapons.SwitchWeapon(0);
      AiTarget& target = Probe({0, 1.4f, 5}, aiLayer ? AiWeapons::kAiLayer : 0);
      weapons.Shoot(target, friendly);
      // The condition groups as (!aiLayer || friendly) ? 1 : 0, so of the four combinations only
      // the Ai layer without friendly fire expects no hit.
      EXPECT_EQ(probe->hits.size(), !aiLayer || friendly ? 1u : 0u);
      platform::Destroy(ai.gameObject());
      platform::Destroy(target.gameObject());
      scene.Frames(1);
    }
  }
}

TEST_F(AiWeaponsTest, WithoutAWeaponNothingFiresAndTheRangeIsZero) {
  // The empty list leaves the soldier with no row to select. Each call below must then return
  // early instead of reading a row that is not there.
  AiBase& ai = scene.Soldier({0, 0, 0}, {});
  AiWeapons& weapons = Weapons(ai);
  AiTarget& target = Probe({0, 1.4f, 5});
  weapons.TryShootWeapon(target, 1, false);
  weapons.Shoot(target, true);
  weapons.PlayShootEffects({0, 0, 1});
  EXPECT_TRUE(probe->hits.empty());
  EXPECT_EQ(weapons.AttackRange(), 0);
  EXPECT_EQ(ai.CurrentRecoil.Value(), 0);
}

TEST_F(AiWeaponsTest, SwitchingByNameShowsOnlyThatModelAndAnUnknownNameKeepsTheCurrent) {
  AiWeapon rifle = AiTestWorld::Pistol();
  rifle.WeaponName = "Rifle";
  rifle.HoldTypeAnimId = 3;
  rifle.SpeedMultiplier = 0.9f;
  AiBase& ai = scene.Soldier({0, 0, 0}, {AiTestWorld::Pistol(), rifle});
  AiWeapons& weapons = Weapons(ai);
  // The rows get bare objects as their models, so that the switch has something to show and hide.
  for (AiWeapon& row : weapons.Weapons) row.WeaponInHands = &scene.World().CreateGameObject(row.WeaponName);
  platform::LogCapture log;
  weapons.SwitchWeapon_ClientRpc("Rifle");
  scene.Frames(2);
  ASSERT_NE(weapons.Selected(), nullptr);
  EXPECT_EQ(weapons.Selected()->WeaponName, "Rifle");
  EXPECT_TRUE(weapons.Weapons[1].WeaponInHands->ActiveSelf());
  EXPECT_FALSE(weapons.Weapons[0].WeaponInHands->ActiveSelf());
  // The row's other settings come along with the model: the holding type goes into a synchronised
  // variable, and the speed multiplier scales the soldier's pace.
  EXPECT_EQ(ai.holdingN.Value(), 3);
  EXPECT_FLOAT_EQ(ai.speedScaler, 0.9f);
  EXPECT_TRUE(log.Has("holding type 3"));
  weapons.SwitchWeapon_ClientRpc("Bazooka");
  // A missing name is treated like an unknown one, and the rifle stays.
  weapons.SwitchWeapon_ClientRpc(std::nullopt);
  scene.Frames(2);
  EXPECT_EQ(weapons.Selected()->WeaponName, "Rifle");
}

class AiMovementTest : public ::testing::Test {
 protected:
  AiTestWorld scene;
};

TEST_F(AiMovementTest, DestinationsAreIgnoredWhileAiIsDisabledOrOffTheMesh) {
  AiBase& ai = scene.Soldier({0, 0, 0});
  scene.Frames(2);
  ASSERT_TRUE(ai.nma->IsOnNavMesh());
  // The agent stands on the mesh at this point, so the missing path can come only from the switch.
  // The same call works once it is back on.
  scene.modes->ForceAiEnabled = false;
  ai.SetDestination({5, 0, 5});
  EXPECT_FALSE(ai.nma->HasPath());
  scene.modes->ForceAiEnabled = true;
  ai.SetDestination({5, 0, 5});
  EXPECT_TRUE(ai.nma->HasPath());
  EXPECT_TRUE(ai.CanReachDestionation());
  EXPECT_EQ(ai.GetPathStatus(), platform::NavPathStatus::Complete);
  // Far outside the mesh. The destination is the one that worked above, so the refusal is due to
  // where this soldier stands.
  AiBase& away = scene.Soldier({200, 0, 0});
  scene.Frames(2);
  away.SetDestination({5, 0, 5});
  EXPECT_FALSE(away.nma->HasPath());
}

TEST_F(AiMovementTest, SpeedEasesTowardTheUsedSpeedAndFootstepsFollowTheDistanceWalked) {
  AiBase& ai = scene.Soldier({-20, 0, 0});
  scene.Frames(2);
  ai.SetDefaultSpeed();
  EXPECT_FLOAT_EQ(ai.UsedSpeed, 3.5f);
  ai.SetCalmSpeed();
  EXPECT_FLOAT_EQ(ai.UsedSpeed, 3.5f / 3);
  ai.SetDefaultSpeed();
  int steps = 0;
  float previous = ai.FootStepDelay;
  auto count = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      scene.Frames(1);
      // The delay runs down while the soldier walks and jumps up when a step is made, so each rise
      // counts as one step.
      if (ai.FootStepDelay > previous) ++steps;
      previous = ai.FootStepDelay;
    }
  };
  count(60);
  EXPECT_EQ(steps, 0) << "standing still";
  // Starting from a standstill, the first frame must bring the agent to 1.75, half of 3.5, which
  // shows that the speed eases in and does not jump.
  ai.nma->Speed = 0;
  ai.SetDestination({25, 0, 0});
  scene.Frames(1);
  EXPECT_NEAR(ai.nma->Speed, 3.5f / 2, 0.01f) << "half the way in the first frame";
  // Together with the frame above this gives 2 s to reach full pace; the steps made while speeding
  // up are then thrown away.
  count(119);
  steps = 0;
  // The walk from -20 to 25 is 45 m long. Seven seconds cover at most 24.5 m, so the soldier does
  // not arrive and stop while steps are counted.
  count(300);
  // 5 s at 3.5 m/s is 17.5 m: a step every 3 m, about every 0.86 s.
  EXPECT_NEAR(steps, 6, 1);
  EXPECT_NEAR(ai.accel, 3.5f, 0.2f);
}

TEST_F(AiMovementTest, FootstepsOnGrassOrFloorNeverRepeatAClipInARow) {
  // Centred half a metre down and 1 m thick, so its top is level with height 0, where the soldier
  // stands.
  platform::GameObject& ground = scene.Block("Ground", {40, -0.5f, 0}, {4, 1, 4});
  auto& renderer = ground.AddComponent<platform::MeshRenderer>();
  auto grassy = std::make_shared<platform::Material>();
  grassy->name = "Short Grass";
  AiBase& ai = scene.Soldier({40, 0, 0});
  auto& backend = static_cast<platform::NullAudioBackend&>(scene.World().GetSystem<platform::AudioSystem>().Backend());
  auto steps = [&](int count) {
    // Cleared at the start and not at the end, so the records of the last call remain for the
    // pitch check at the bottom of the test.
    backend.ClearPlays();
    for (int i = 0; i < count; ++i) {
      ai.PlayFootStep_ClientRpc();
      scene.Frames(1);
    }
    std::vector<std::string> clips;
    for (const platform::AudioPlayRecord& play : backend.Plays()) {
      if (play.clip.find("Step") != std::string::npos) clips.push_back(play.clip);
    }
    return clips;
  };
  struct Case {
    const char* name;
    const char* tag;
    platform::MaterialPtr material;
    float height;
    bool grass;
  };
  // The tag Grass is enough by itself. A material counts through its name, and only on an object
  // tagged QuadTreeParent, so the same material under another tag sounds like floor. The last case
  // lifts the soldier to 12 m, beyond the reach of the ground check.
  const Case cases[] = {
      {"ground tagged Grass", "Grass", nullptr, 0, true},
      {"a structure of a grass material", "QuadTreeParent", grassy, 0, true},
      {"a structure of another material", "QuadTreeParent", std::make_shared<platform::Material>(), 0, false},
      {"an untagged ground of a grass material", "Untagged", grassy, 0, false},
      {"grass more than 10 m below", "Grass", nullptr, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ground.SetTag(c.tag);
    renderer.sharedMaterials = {c.material};
    ai.transform().SetPosition({40, c.height, 0});
    scene.Frames(1);
    const std::vector<std::string> clips = steps(1);
    ASSERT_EQ(clips.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // clip's prefix.
    EXPECT_EQ(clips.front().rfind(c.grass ? "GrassStep" : "FloorStep", 0), 0u) << clips.front();
  }
  // The last case left the soldier at 12 m, so these twelve are floor steps.
  const std::vector<std::string> clips = steps(12);
  ASSERT_EQ(clips.size(), 12u);
  for (std::size_t i = 1; i < clips.size(); ++i) EXPECT_NE(clips[i], clips[i - 1]) << "step " << i;
  for (const platform::AudioPlayRecord& play : backend.Plays()) {
    EXPECT_GE(play.params.pitch, 0.6f);
    EXPECT_LE(play.params.pitch, 1.2f);
  }
}

TEST_F(AiMovementTest, OnALinkTheAgentSlowsToAThirdOfTheUsedSpeed) {
  scene.Block("Wall", {0, 1.5f, 0}, {60, 3, 0.4f});
  // The mesh was baked before the wall existed, so without a new bake the agent would find a way
  // straight through it.
  scene.World().FindObjectOfType<platform::NavSurface>()->Build();
  platform::GameObject& link = scene.World().CreateGameObject("Link");
  link.AddComponent<platform::NavLink>().StartPoint = {0, 0, -1.5f};
  link.GetComponent<platform::NavLink>()->EndPoint = {0, 0, 1.5f};
  // The end points are set after the link was added, so it has to be told to take them up. They
  // lie 1.5 m on either side of a wall 0.4 m thick.
  link.GetComponent<platform::NavLink>()->UpdateLink();
  AiBase& ai = scene.Soldier({0, 0, -6});
  scene.Frames(2);
  ai.SetDefaultSpeed();
  ai.SetDestination({0, 0, 6});
  ASSERT_EQ(ai.GetPathStatus(), platform::NavPathStatus::Complete) << "the link is the only way across";
  float walking = 0;
  for (int frame = 0; frame < 400 && !ai.nma->IsOnOffMeshLink(); ++frame) {
    // Noted before each step, so after the loop it holds the speed of the last frame before the
    // link.
    walking = ai.nma->Speed;
    scene.Frames(1);
  }
  ASSERT_TRUE(ai.nma->IsOnOffMeshLink());
  EXPECT_NEAR(walking, 3.5f, 0.05f);
  // The speed eases down, so it gets a few frames to come near 3.5 / 3, about 1.17. The loop stops
  // if the agent leaves the link, and the ASSERT then fails instead of letting ordinary walking
  // speed be measured.
  for (int frame = 0; frame < 8 && ai.nma->IsOnOffMeshLink(); ++frame) scene.Frames(1);
  ASSERT_TRUE(ai.nma->IsOnOffMeshLink());
  EXPECT_NEAR(ai.nma->Speed, 3.5f / 3, 0.05f);
}

}  // namespace
