// The weapon rig's frame: the fire gate over scripted hand states, the pace of held fire, reloading,
// the building hammer and throws, on the rig from its template with its real weapon table.
#include <gtest/gtest.h>

#include <string>

#include "combat/weapon_test_world.h"
#include "combat/throwable.h"
#include "world/building.h"

namespace {

using platform::Vector3;

// Runs the rig frame by frame and counts what it raises: onShot adds to shots, onReload to
// reloads. Both counts run on for a whole test, so a test with several weapons resets them or
// expects totals.
class RigTest : public ::testing::Test {
 protected:
  RigTest() {
    shots_ = scene_.Rig().onShot.Subscribe([this] { ++shots; });
    reloads_ = scene_.Rig().onReload.Subscribe([this] { ++reloads; });
  }
  // One frame with the fire button held and the hands put in `state` at `time` first.
  void FrameIn(const std::string& state, float time) {
    // The button is held by setting the field, not through OnShootButtonDown, and stays held until
    // the test clears it. The state is played before the frame so that this very frame's gate
    // reads it.
    scene_.Rig().Shooting = true;
    scene_.HandAnim().Play(state, time);
    scene_.Frames(1);
  }

  WeaponTestWorld scene_;
  int shots = 0;
  int reloads = 0;

 private:
  platform::Subscription shots_ = 0;
  platform::Subscription reloads_ = 0;
};

struct GateCase {
  const char* name;
  const char* weapon;
  const char* state;  // "" for the weapon's own ready state
  float time;
  int ammo;
  bool running;
  bool fires;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class FireGateTest : public RigTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(FireGateTest, OpensOnlyForReadyHandsWithSomethingToFire) {
  const GateCase& c = GetParam();
  InventoryItem& held = scene_.Select(c.weapon);
  held.Ammo = c.ammo;
  if (c.running) scene_.stick->input = {1, 0};
  const std::string state = *c.state ? c.state : std::string(c.weapon) + "Take";
  // The sledgehammer strikes from its hit state's event: an open gate shows as that state.
  FrameIn(state, c.time);
  const bool struck = scene_.HandAnim().GetCurrentAnimatorStateInfo().IsName(std::string(c.weapon) + "Hit");
  // Melee is required beside the hit state because the OwnHitState row itself puts the pistol in
  // M1911Hit: struck is then true without a shot, and the row expects false.
  const bool fired = shots > 0 || (held.WeaponData->melee && struck);
  EXPECT_EQ(fired, c.fires);
}

// Rows are read against each other: 0.89 and 0.9 place the opening time, the shotgun fires inside
// its reload where the rifle does not, and with 0 ammunition the sledgehammer and grenade still
// act while the rifle does not. A time of 3 is well past 0.9, so those rows turn on other
// conditions.
INSTANTIATE_TEST_SUITE_P(
    HandStates, FireGateTest,
    ::testing::Values(GateCase{"Running", "M1911", "", 3, 7, true, false},
                      GateCase{"TakeAt089", "M1911", "", 0.89f, 7, false, false},
                      GateCase{"TakeAt09", "M1911", "", 0.9f, 7, false, true},
                      GateCase{"ShotgunMidReload", "Shotgun", "ShotGunReload", 0.3f, 3, false, true},
                      GateCase{"RifleMidReload", "Rifle", "RifleReload", 0.3f, 10, false, false},
                      GateCase{"MeleeWithNoAmmunition", "SledgeHammer", "", 3, 0, false, true},
                      GateCase{"CustomSpendWithNoAmmunition", "Grenade", "", 3, 0, false, true},
                      GateCase{"RifleWithNoAmmunition", "Rifle", "", 3, 0, false, false},
                      GateCase{"OwnHitState", "M1911", "M1911Hit", 0.5f, 7, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

// Fifty frames make the second, so at 0.1 s a shot the rifle is due about 10; one either way is
// allowed. The 100 rounds keep an empty magazine from being what slows the fire.
TEST_F(RigTest, HeldFireIsPacedByTheHitStateOrTheShotInterval) {
  struct Case {
    const char* weapon;
    int least;
    int most;
  };
  // One second of held fire: the pistol once per pass through its hit state and back to ready, the
  // rifle every 0.1 s.
  for (const Case& c : {Case{"M1911", 1, 3}, Case{"Rifle", 9, 11}}) {
    scene_.Select(c.weapon).Ammo = 100;
    scene_.Ready();
    shots = 0;
    scene_.Rig().Shooting = true;
    scene_.Frames(50);
    scene_.Rig().Shooting = false;
    EXPECT_GE(shots, c.least) << c.weapon;
    EXPECT_LE(shots, c.most) << c.weapon;
  }
}

struct ReloadCase {
  const char* name;
  int ammo, reserve, magazine;
  bool infinite;
  int ammoAfter, reserveAfter;
};
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class MagazineReloadTest : public RigTest, public ::testing::WithParamInterface<ReloadCase> {};

// The load is the smaller of the room left and the reserve. With 5 of 30 and 90 in reserve, 25 are
// loaded and 65 remain; with 28 of 30 and 1 in reserve, only 1 is loaded. Infinite supply still
// limits the load to the reserve, 5 + 10 = 15, but leaves the 10 unspent.
TEST_P(MagazineReloadTest, FillsTheMagazineFromTheReserve) {
  const ReloadCase& c = GetParam();
  InventoryItem& rifle = scene_.Select("Rifle");
  rifle.WeaponData->MaxAmmo = c.magazine;
  rifle.Ammo = c.ammo;
  rifle.ReserveAmmo = c.reserve;
  scene_.Inventory().InfiniteSupply = c.infinite;
  scene_.Ready();
  scene_.Frames(1);
  scene_.Rig().Reload();
  scene_.Frames(100);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(rifle.Ammo, c.ammoAfter);
  EXPECT_EQ(rifle.ReserveAmmo, c.reserveAfter);
  EXPECT_EQ(scene_.Inventory().AmmoText->text, std::to_string(c.ammoAfter) + "/" + std::to_string(c.reserveAfter));
}

INSTANTIATE_TEST_SUITE_P(Counts, MagazineReloadTest,
                         ::testing::Values(ReloadCase{"Infinite", 5, 10, 30, true, 15, 10},
                                           ReloadCase{"Finite", 5, 10, 30, false, 15, 0},
                                           ReloadCase{"FullLoadFinite", 5, 90, 30, false, 30, 65},
                                           ReloadCase{"ShortReserveFinite", 28, 1, 30, false, 29, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

// Shells go in until either limit is met. From 2 loaded and 10 in reserve the magazine takes 4 and
// stops at 6; from 2 and 2 it stops at 4 because the reserve is gone.
TEST_F(RigTest, AShellReloadStopsAtAFullMagazineOrAnEmptyReserve) {
  struct Case {
    int ammo, reserve, ammoAfter, reserveAfter;
  };
  scene_.Inventory().InfiniteSupply = false;
  for (const Case& c : {Case{2, 10, 6, 6}, Case{2, 2, 4, 0}}) {
    InventoryItem& shotgun = scene_.Select("Shotgun");
    shotgun.Ammo = c.ammo;
    shotgun.ReserveAmmo = c.reserve;
    scene_.Ready();
    scene_.Frames(1);
    scene_.Rig().Reload();
    scene_.Frames(200);
    EXPECT_EQ(shotgun.Ammo, c.ammoAfter);
    EXPECT_EQ(shotgun.ReserveAmmo, c.reserveAfter);
    // Hands back in a ready state show that the shell loop ended and did not just stop adding
    // shells.
    EXPECT_TRUE(scene_.HandAnim().GetCurrentAnimatorStateInfo().IsTag("Take"));
  }
}

TEST_F(RigTest, ARefusedReloadRaisesNothingAndPlaysNoSound) {
  struct Case {
    const char* name;
    int ammo, reserve;
    bool ready;
  };
  for (const Case& c : {Case{"full", 30, 90, true}, Case{"no reserve", 3, 0, true}, Case{"not ready", 3, 90, false}}) {
    InventoryItem& rifle = scene_.Select("Rifle");
    rifle.Ammo = c.ammo;
    rifle.ReserveAmmo = c.reserve;
    if (c.ready) scene_.Ready();
    scene_.Frames(1);
    // The unready state is played after the frame, right before the request, so that no frame can
    // move the hands on in between.
    if (!c.ready) scene_.HandAnim().Play("WeaponSelection");
    scene_.Rig().Reload();
    scene_.Frames(2);
    EXPECT_EQ(reloads, 0) << c.name;
    EXPECT_FALSE(scene_.HandAnim().GetCurrentAnimatorStateInfo().IsTag("Reload")) << c.name;
  }
}

// Remaining uses are the only evidence here: one spent use stands for one block asked for. The
// button stays down for 5 frames yet 2 uses become 1, so a press counts once; an empty hammer
// stays at 0 and does not go negative.
TEST_F(RigTest, OneHammerPressAsksForOneBlockWhenTheGhostShowsAndUsesAreLeft) {
  platform::GameObject& holder = scene_.World().CreateGameObject("Building");
  Building& building = holder.AddComponent<Building>();
  struct Case {
    bool canbuild;
    int ammo;
    int usesAfter;
  };
  scene_.Inventory().InfiniteSupply = false;
  for (const Case& c : {Case{true, 2, 1}, Case{false, 2, 2}, Case{true, 0, 0}}) {
    building.canbuild = c.canbuild;
    InventoryItem& hammer = scene_.Select("BuildingHammer");
    hammer.Ammo = c.ammo;
    scene_.Rig().OnShootButtonDown();
    scene_.Frames(5);
    scene_.Rig().OnShootButtonUp();
    EXPECT_EQ(hammer.Ammo, c.usesAfter);
  }
}

TEST_F(RigTest, AShotFlashesAtTheMuzzleAndOnlySingleBulletsTraceAndEject) {
  struct Case {
    const char* weapon;
    bool traced;
  };
  for (const Case& c : {Case{"M1911", true}, Case{"Shotgun", false}}) {
    WeaponController& rig = scene_.Rig();
    // The rig has one set of effects for all weapons. Without the stop, a tracer started by the
    // pistol could still be playing in the shotgun's pass and break its expectation.
    for (platform::ParticleSystem* effect : {rig.MuzzleFlash.Get(), rig.Tracer.Get(), rig.Ejection.Get()}) {
      effect->Stop(true, true);
    }
    InventoryItem& held = scene_.Select(c.weapon);
    FrameIn(std::string(c.weapon) + "Take", 3);
    scene_.Rig().Shooting = false;
    EXPECT_TRUE(rig.MuzzleFlash->IsPlaying()) << c.weapon;
    EXPECT_EQ(rig.Tracer->IsPlaying(), c.traced) << c.weapon;
    EXPECT_EQ(rig.Ejection->IsPlaying(), c.traced) << c.weapon;
    EXPECT_LT(glm::distance(rig.MuzzleFlash->transform().Position(), held.WeaponData->Muzzle->Position()), 0.05f);
  }
}

TEST_F(RigTest, AThrowSpawnsItsProjectileLaterWhereTheCameraThenIs) {
  InventoryItem& grenade = scene_.Select("Grenade");
  scene_.Ready();
  scene_.Frames(1);
  const Vector3 before = scene_.View().Position();
  scene_.Rig().ThrowButtonPressed();
  // No frame has run since the press, so the grenade is spent and the throw animation started
  // inside ThrowButtonPressed itself; only the projectile waits.
  EXPECT_EQ(grenade.Ammo, 2);
  EXPECT_TRUE(scene_.HandAnim().GetCurrentAnimatorStateInfo().IsName("GrenadeThrow"));
  scene_.Frames(10);
  EXPECT_EQ(scene_.World().FindObjectOfType<Throwable>(), nullptr) << "thrown before 0.3 s";
  // Moving 2 m during the wait separates the two candidate spawn points: the camera at the press
  // and the camera at the release.
  scene_.player->transform().SetPosition(scene_.player->transform().Position() + Vector3(0, 0, 2));
  Throwable* thrown = nullptr;
  // At 0.02 s a frame, 0.2 s have passed and this loop reaches 0.4 s, so the two waits lie around
  // the 0.3 s delay. It stops at the first frame with a projectile, before flight can blur the
  // distances below.
  for (int i = 0; i < 10 && !thrown; ++i) {
    scene_.Frames(1);
    thrown = scene_.World().FindObjectOfType<Throwable>();
  }
  ASSERT_NE(thrown, nullptr);
  EXPECT_LT(glm::distance(thrown->transform().Position(), scene_.View().Position()), 0.5f);
  EXPECT_GT(glm::distance(thrown->transform().Position(), before), 1.5f);
}

}  // namespace
