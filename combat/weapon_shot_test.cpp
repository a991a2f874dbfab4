// One shot of the weapon in hands against boxes that record their hits, headless: the reach of its
// rays, pellets, the melee scatter, weapons with their own damage, player-versus-player damage and
// the hit marker.
#include <gtest/gtest.h>

#include <string>

#include "combat/weapon_test_world.h"
#include "core/network_player.h"
#include "modes/ai_base.h"
#include "modes/gamemode_manager.h"
#include "platform/ui/image.h"

namespace {

using platform::Vector3;

// The tests call OnHit directly after selecting a weapon and running one frame, so no input
// handling is involved. Boxes placed ahead of the camera record what reaches them, split into
// direct ray damage and structure damage. The fixture hangs an inactive marker in the HUD, so an
// active one afterwards proves that the shot marked its target. ReachTest reuses the fixture for a
// table of distances.
class ShotTest : public ::testing::Test {
 protected:
  ShotTest() {
    platform::GameObject& marker = scene_.World().CreateGameObject("HitMarker");
    marker.AddComponent<platform::Image>();
    marker.SetActive(false);
    UiButtons::instance.Get()->HitMarker = &marker;
  }
  // A wall straight ahead of the camera, `distance` away.
  WeaponTestWorld::Probe& WallAhead(float distance, const char* tag = "Untagged") {
    // The box is 0.2 thick, so adding half of that puts its near face exactly at the distance: for
    // 99 the centre is at 99.1 and the face at 99.
    return scene_.AddProbe(scene_.View().Position() + Vector3(0, 0, distance + 0.1f), {6, 6, 0.2f}, tag);
  }
  void Fire(const char* weapon) {
    scene_.Select(weapon);
    scene_.Frames(1);
    scene_.Rig().OnHit();
  }
  platform::GameObject& Marker() const { return *UiButtons::instance.Get()->HitMarker; }

  WeaponTestWorld scene_;
};

struct ReachCase {
  const char* name;
  const char* weapon;
  float distance;
  bool hits;
};
// Lets the test framework print a row's name in failure messages instead of its raw bytes.
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class ReachTest : public ShotTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ReachTest, RaysReachAsFarAsTheirWeaponAllows) {
  const ReachCase& c = GetParam();
  WeaponTestWorld::Probe& wall = WallAhead(c.distance);
  Fire(c.weapon);
  // Both kinds of damage share one expectation because a missed ray returns before either is
  // dealt. The weapons in the table must have non-zero PlayerDamage for this to hold.
  EXPECT_EQ(wall.Rays() > 0, c.hits) << "damage to what the ray hit";
  EXPECT_EQ(wall.AreaHits() > 0, c.hits) << "structure damage at the hit";
}

// Each weapon has one row just inside its reach and one just outside. Names write 1.6 as 1_6
// because test names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Weapons, ReachTest,
                         ::testing::Values(ReachCase{"PistolAt99", "M1911", 99, true},
                                           ReachCase{"PistolAt101", "M1911", 101, false},
                                           ReachCase{"HammerAt1_6", "SledgeHammer", 1.6f, true},
                                           ReachCase{"HammerAt1_9", "SledgeHammer", 1.9f, false},
                                           ReachCase{"PelletsAt6_5", "Shotgun", 6.5f, true},
                                           ReachCase{"PelletsAt7_5", "Shotgun", 7.5f, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShotTest, PelletsThatAllMissStillSpendAndNotifyButAskNoDamage) {
  int shots = 0;
  scene_.Rig().onShot.Subscribe([&shots] { ++shots; });
  InventoryItem& shotgun = scene_.Select("Shotgun");
  // Copied before the shot, since shotgun refers to the live item whose count changes.
  const int before = shotgun.Ammo;
  scene_.Frames(1);
  scene_.Rig().OnHit();
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(shotgun.Ammo, before - 1);
  // There is no box to record a hit here, so the idle destruction thread serves as the evidence.
  EXPECT_FALSE(DestructionManager::DestructionThreadBusy.Get());
}

// Eight direct hits and one area hit show that pellets hurt one by one but reach the structure as
// a single request.
TEST_F(ShotTest, AllPelletsOfAShotBecomeOneStructureDamageCall) {
  WeaponTestWorld::Probe& wall = WallAhead(3);
  Fire("Shotgun");
  EXPECT_EQ(wall.Rays(), 8);
  EXPECT_EQ(wall.AreaHits(), 1);
}

TEST_F(ShotTest, AHammerBlowScattersItsDamagePointsAroundTheHit) {
  WeaponTestWorld::Probe& wall = WallAhead(1);
  // Cleared first, so the yaw read at the end comes from this blow alone.
  scene_.Look().Recoil = {0, 0};
  Fire("SledgeHammer");
  ASSERT_EQ(wall.Rays(), 1);
  ASSERT_EQ(wall.AreaHits(), 1);
  // The ray damage is recorded first and the structure damage last, so front is the true contact
  // and back the first scattered point. Their distance must be above 0 and within the hammer's
  // 0.35 radius.
  const Vector3 hit = wall.hits.front().hit.point;
  const Vector3 first = wall.hits.back().hit.point;
  EXPECT_LE(glm::distance(first, hit), 0.35f + 1e-4f);
  EXPECT_GT(glm::distance(first, hit), 0);
  EXPECT_FLOAT_EQ(scene_.Look().Recoil.y, 1) << "the blow's yaw kick is exactly the weapon's";
}

TEST_F(ShotTest, AWeaponWithItsOwnDamageSpendsAndNotifiesButCastsNothing) {
  int shots = 0;
  scene_.Rig().onShot.Subscribe([&shots] { ++shots; });
  WeaponTestWorld::Probe& wall = WallAhead(2);
  InventoryItem& flamer = scene_.Select("Flamethrower");
  scene_.Frames(1);
  scene_.Rig().OnHit();
  EXPECT_EQ(shots, 1);
  // Relies on a newly given weapon starting with full ammunition.
  EXPECT_EQ(flamer.Ammo, flamer.WeaponData->MaxAmmo - 1);
  EXPECT_TRUE(wall.hits.empty());
}

TEST_F(ShotTest, PlayersAreHurtAndMarkedOnlyWithPlayerDamageOn) {
  platform::GameObject& rules = scene_.World().CreateGameObject("GamemodeManager");
  GamemodeManager& mode = rules.AddComponent<GamemodeManager>();
  WeaponTestWorld::Probe& other = WallAhead(5);
  scene_.World().Find("Probe")->AddComponent<NetworkPlayer>();
  // Hits and marker are reset in each round, so the second cannot pass on what the first left
  // behind.
  for (bool pvp : {false, true}) {
    mode.PvpEnabled = pvp;
    other.hits.clear();
    Marker().SetActive(false);
    Fire("M1911");
    EXPECT_EQ(other.Rays(), pvp ? 1 : 0);
    EXPECT_EQ(other.AreaHits(), 1) << "the structure damage is asked for either way";
    EXPECT_EQ(Marker().ActiveSelf(), pvp);
  }
  EXPECT_EQ(Marker().GetComponent<platform::Image>()->color, (platform::Color{1, 1, 1, 1}));
}

// The target is no player, so the player-versus-player rule does not apply and no GamemodeManager
// is set up.
TEST_F(ShotTest, AHeadHitOnASoldierShowsTheRedMarker) {
  WeaponTestWorld::Probe& head = WallAhead(5, "Head");
  scene_.World().Find("Probe")->AddComponent<AiBase>();
  Fire("M1911");
  EXPECT_EQ(head.Rays(), 1);
  EXPECT_EQ(head.hits.front().ColliderTag, "Head");
  EXPECT_TRUE(Marker().ActiveSelf());
  EXPECT_EQ(Marker().GetComponent<platform::Image>()->color, (platform::Color{1, 0, 0, 1}));
}

}  // namespace
