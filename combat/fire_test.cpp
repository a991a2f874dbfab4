// Fires on a single-player host: how long they live, what they damage and burn, how they spread,
// the bound on their number and the registry of live fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/explosive.h"
#include "combat/fire_test_world.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"

namespace {

using platform::GameObject;
using platform::Vector3;

// A point in the air, far from everything: a fire there overlaps nothing.
const Vector3 kNowhere{0, 30, 40};

// Each row isolates one way to live or die. The wall is 1 m from the fire, inside the 1.25 m
// reach, while its root is farther than kNear and so does not block the claim.
TEST(FireTest, LivesAsLongAsItsTicksClaimAFlammableStructure) {
  struct Case {
    const char* name;
    const char* material;  // of a wall 1.5 m in front of the fire, or none
    bool atRoot;           // the fire stands at the wall's root
    float tick, life;
    // Times in seconds, set 0.1 s either side of the expected end to allow for whole frames; a
    // goneBy of 1e9 means the fire is not expected to go out.
    float aliveAt, goneBy;
  };
  // In the renewed row, each tick at 2 s finds 1 s of the 3 s life left and refills it. In the
  // root row, the fire's own registration stops it from claiming the wall, so the first tick at 5
  // s ends it.
  const Case cases[] = {
      {"non-flammable, 5 s tick", "Brick", false, 5, 20, 4.9f, 5.1f},
      {"non-flammable, 10 s tick", "Brick", false, 10, 20, 9.9f, 10.1f},
      {"flammable: renewed at every tick", "Wood", false, 2, 3, 30, 1e9f},
      {"flammable: life ends before the first tick", "Wood", false, 5, 3, 2.9f, 3.1f},
      {"only structure has a fire at its root", "Wood", true, 5, 20, 4.9f, 5.1f},
      {"overlaps nothing", nullptr, false, 5, 20, 4.9f, 5.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FireTestWorld scene;
    scene.Tuning(c.tick, c.life);
    // Draws of 1 rule out both damage and spread, so the wall stays whole and no second fire
    // affects the result.
    scene.Draws(1, 1);
    Vector3 at = kNowhere;
    if (c.material) {
      GameObject& wall = scene.Wall("Wall", {1.5f, 0, 0}, 4, 1, c.material);
      scene.destruction->InitStructure(&wall);
      at = c.atRoot ? wall.transform().Position() : Vector3(0.5f, 0, 0);
    }
    Fire* fire = scene.MakeFire(at);
    ASSERT_NE(fire, nullptr);
    // A reference reads as empty once the fire is destroyed, where the raw pointer would dangle.
    const platform::Ref<Fire> ref(fire);
    scene.Seconds(c.aliveAt);
    EXPECT_TRUE(ref.Get()) << "still burning at " << c.aliveAt << " s";
    if (c.goneBy < 1e8f) {
      scene.Seconds(c.goneBy - c.aliveAt);
      EXPECT_FALSE(ref.Get()) << "out by " << c.goneBy << " s";
    }
  }
}

TEST(FireTest, DiesAtMostItsLongestLifeAfterTheLastClaimingTick) {
  FireTestWorld scene;
  scene.Tuning(2, 3);
  scene.Draws(1, 1);
  GameObject& wall = scene.WoodenWall({1.5f, 0, 0});
  const platform::Ref<Fire> fire(scene.MakeFire({0.5f, 0, 0}));
  scene.Seconds(4.1f);  // ticks at 2 and 4 renewed it
  ASSERT_TRUE(fire.Get());
  scene.World().Destroy(wall);
  // The tick at 4 s left 3 s of life, enough to last until 7 s, so being out by 6.1 s shows that
  // the empty tick ended the fire and not the countdown.
  scene.Seconds(2);  // the tick at 6 finds nothing
  EXPECT_FALSE(fire.Get());
}

// The limit is 1.25 / 3, about 0.417 m, so 0.41 m counts as near and 0.42 m does not.
TEST(FireTest, HasFireNearbyMeansNearerThanAThirdOfTheReach) {
  FireTestWorld scene;
  ASSERT_NE(scene.MakeFire({0, 0, 0}), nullptr);
  EXPECT_FALSE(Fire::HasFireNearby(static_cast<const platform::Transform*>(nullptr)));
  GameObject& point = scene.World().CreateGameObject("Point");
  point.transform().SetPosition({0.41f, 0, 0});
  EXPECT_TRUE(Fire::HasFireNearby(&point.transform()));
  point.transform().SetPosition({0.42f, 0, 0});
  EXPECT_FALSE(Fire::HasFireNearby(&point.transform()));
}

// Both boxes are 1 m from the reach centre on opposite sides, so only the DamagedByFire mark tells
// them apart. The run of 5.1 s holds exactly one tick.
TEST(FireTest, OnlyADamageDrawOfZeroDamagesFlammableThingsAtTheReachCentre) {
  for (int draw : {0, 1, 9}) {
    SCOPED_TRACE(draw);
    FireTestWorld scene;
    scene.Tuning(5, 20);
    scene.Draws(draw, 1);
    scene.WoodenWall({1.5f, 0, 0});
    const Vector3 at{0.5f, 0, 0};
    auto& burnable = scene.AddTarget({0.5f, 0.625f, 1.0f});
    auto& fireproof = scene.AddTarget({0.5f, 0.625f, -1.0f});
    for (Damagable* d : scene.World().FindObjectsOfType<Damagable>()) d->OnlyDirectDamage = false;
    // Both boxes carry the name Target; the test relies on Find returning the first one made,
    // whose hits burnable records.
    scene.World().Find("Target")->GetComponent<Damagable>()->DamagedByFire = true;
    ASSERT_NE(scene.MakeFire(at), nullptr);
    scene.Seconds(5.1f);
    int areaHits = 0;
    for (const DamageData& hit : burnable.hits) {
      // Hits from the burn routine have no radius; only the area damage of a tick is counted here.
      if (hit.radius == 0) continue;
      ++areaHits;
      EXPECT_FLOAT_EQ(hit.radius, Fire::kReach);
      EXPECT_NEAR(glm::distance(hit.hit.point, at + Vector3(0, Fire::kCentreHeight, 0)), 0, 1e-4f);
    }
    EXPECT_EQ(areaHits, draw == 0 ? 1 : 0);
    EXPECT_TRUE(fireproof.hits.empty()) << "only what fire may reach";
  }
}

// Sheds stand 1.75 m apart, centre to centre, with gaps of 0.25 m. A spread draw of 0 makes each
// permitted spread happen, so the counts depend on the proximity checks alone.
TEST(FireTest, SpreadsToEachTouchedShedOnceAndAlongTheRow) {
  FireTestWorld scene;
  scene.Tuning(5, 20);
  scene.Draws(1, 0);
  GameObject& first = scene.Shed("Shed1", FireTestWorld::ShedAt(0));
  GameObject& second = scene.Shed("Shed2", FireTestWorld::ShedAt(1));
  // Rooted at a corner, about 1.3 m from its middle, this shed can still be claimed by the fire at
  // its centre, which therefore keeps burning until the last check.
  GameObject& third = scene.Shed("Shed3", FireTestWorld::ShedAt(2), true);
  // In the gap between the first two sheds: it touches both.
  ASSERT_NE(scene.MakeFire(FireTestWorld::ShedAt(0) + Vector3(0.875f, 0, 0)), nullptr);
  scene.Seconds(5.1f);
  EXPECT_EQ(scene.FiresNear(FireTestWorld::Middle(first)), 1);
  EXPECT_EQ(scene.FiresNear(FireTestWorld::Middle(second)), 1);
  scene.Seconds(30);
  // Sheds rooted at their middle cannot be claimed by the fire standing there, so these fires may
  // have gone out by now; what matters is that they never double up.
  EXPECT_LE(scene.FiresNear(FireTestWorld::Middle(first)), 1);
  EXPECT_LE(scene.FiresNear(FireTestWorld::Middle(second)), 1);
  EXPECT_EQ(scene.FiresNear(FireTestWorld::Middle(third)), 1) << "the second shed's fire reached the third";
}

// The fire at x = 0 reaches to 1.25 m and the second shed begins at 1 m, so the tick at 5 s lights
// it. That new fire ticks at 10 s and lights the third.
TEST(FireTest, AFireAtTheFirstShedReachesTheThird) {
  FireTestWorld scene;
  scene.Tuning(5, 20);
  scene.Draws(1, 0);
  GameObject& first = scene.Shed("Shed1", FireTestWorld::ShedAt(0));
  scene.Shed("Shed2", FireTestWorld::ShedAt(1));
  GameObject& third = scene.Shed("Shed3", FireTestWorld::ShedAt(2), true);
  ASSERT_NE(scene.MakeFire(FireTestWorld::Middle(first)), nullptr);
  scene.Seconds(10.1f);
  EXPECT_EQ(scene.FiresNear(FireTestWorld::Middle(third)), 1);
}

// Draws of 0 would allow both damage and spread, so the missing new fires can only be due to the
// switch.
TEST(FireTest, WithFireSwitchedOffFiresBurnAndDamageButNeitherSpreadNorStart) {
  FireTestWorld scene;
  scene.Tuning(5, 20);
  scene.Draws(0, 0);
  GameObject& modes = scene.World().CreateGameObject("GameMode");
  scene.Shed("Shed1", FireTestWorld::ShedAt(0));
  scene.Shed("Shed2", FireTestWorld::ShedAt(1));
  auto& burnable = scene.AddTarget(FireTestWorld::ShedAt(0) + Vector3(0.875f, 0.625f, 0));
  // The target must be network-spawned, or the burn damage would not reach it.
  scene.World().Find("Target")->AddComponent<platform::NetworkObject>().Spawn();
  Damagable* target = scene.World().Find("Target")->GetComponent<Damagable>();
  target->DamagedByFire = true;
  target->OnlyDirectDamage = false;
  const platform::Ref<Fire> fire(scene.MakeFire(FireTestWorld::ShedAt(0) + Vector3(0.875f, 0, 0)));
  ASSERT_TRUE(fire.Get());
  // The manager is added only after the fire is made, because Create would otherwise have refused
  // that one too.
  modes.AddComponent<GamemodeManager>().FireEnabled = false;
  scene.Seconds(5.1f);
  EXPECT_TRUE(fire.Get()) << "it claimed both sheds";
  EXPECT_EQ(scene.Fires(), 1) << "and spread to neither";
  bool burnt = false, damaged = false;
  for (const DamageData& hit : burnable.hits) (hit.radius == 0 ? burnt : damaged) = true;
  EXPECT_TRUE(burnt);
  EXPECT_TRUE(damaged);
  EXPECT_EQ(scene.MakeFire({0, 0, 5}), nullptr);
}

// The wall's root is 2 m below its centre, so a fire at the centre does not stop further claims
// through the root; only the check at the centre itself prevents a second fire there.
TEST(FireTest, AWallRootedAwayFromItsCentreNeverGathersFiresAtItsCentre) {
  FireTestWorld scene;
  scene.Draws(std::nullopt, 0);
  GameObject& wall = scene.WoodenWall({1.5f, 0, 0});
  const Vector3 centre = FireTestWorld::Middle(wall);
  // About 0.58 m from the root, just beyond kNear, so this fire can claim the wall.
  ASSERT_NE(scene.MakeFire({1.2f, 0.5f, 0}), nullptr);
  int most = 0;
  for (int second = 0; second < 600; ++second) {
    scene.World().StepSeconds(1, 0.1f);
    most = std::max(most, scene.FiresNear(centre));
  }
  // Exactly one shows both that the fire did spread to the centre and that a second never joined
  // it.
  EXPECT_EQ(most, 1);
}

// No time is stepped, so none of these fires ticks or ages and the count changes only through the
// calls below.
TEST(FireTest, TheHostKeepsAtMostTheBoundOfFires) {
  FireTestWorld scene;
  platform::LogCapture log;
  std::vector<platform::Ref<Fire>> fires;
  for (std::size_t i = 0; i < Fire::kMostFires; ++i) fires.emplace_back(scene.MakeFire(kNowhere + Vector3(i, 0, 0)));
  EXPECT_TRUE(fires.back().Get());
  EXPECT_EQ(scene.MakeFire(kNowhere), nullptr);
  EXPECT_EQ(scene.MakeFire(kNowhere), nullptr);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "fires already burn"), 1);
  // Takes the count to 127 at once, which makes room for one fire and also re-arms the warning.
  fires.front()->DestroyFire();
  EXPECT_NE(scene.MakeFire(kNowhere), nullptr);
  EXPECT_EQ(scene.MakeFire(kNowhere), nullptr);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "fires already burn"), 2) << "warned again once the count fell";
}

// The fire burns at 0.25, 0.5, 0.75 and 1 s, and four hits of 15 make 60. No structure is needed,
// since the first life tick comes only at 5 s.
TEST(FireTest, BurnsWhatIsMarkedBurnableAndSpawned) {
  struct Case {
    const char* name;
    bool byFire, spawned;
    float lost;
  };
  for (const Case& c : {Case{"burnable", true, true, 60}, Case{"not burnable", false, true, 0},
                        Case{"never spawned", true, false, 0}}) {
    SCOPED_TRACE(c.name);
    FireTestWorld scene;
    scene.Tuning(5, 20);
    auto& target = scene.AddTarget({0.5f, 0.625f, 0});
    GameObject& box = *scene.World().Find("Target");
    box.GetComponent<Damagable>()->DamagedByFire = c.byFire;
    if (c.spawned) box.AddComponent<platform::NetworkObject>().Spawn();
    ASSERT_NE(scene.MakeFire({0, 0, 0}), nullptr);
    scene.World().StepSeconds(1, 1.0f / 64);  // frames that add up to 0.25 s exactly
    EXPECT_FLOAT_EQ(target.Total(), c.lost);
    for (const DamageData& hit : target.hits) EXPECT_EQ(hit.damageType, DamageData::DamageType::Fire);
  }
}

// Removing the middle fire must close the gap without reordering the others.
TEST(FireTest, TheRegistryListsLiveFiresInOrder) {
  FireTestWorld scene;
  Fire* a = scene.MakeFire({0, 0, 0});
  Fire* b = scene.MakeFire({3, 0, 0});
  Fire* c = scene.MakeFire({6, 0, 0});
  b->DestroyFire();
  scene.Frames(1);
  ASSERT_EQ(Fire::fireBalls.Get().size(), 2u);
  EXPECT_EQ(Fire::fireBalls.Get()[0].Get(), &a->transform());
  EXPECT_EQ(Fire::fireBalls.Get()[1].Get(), &c->transform());
  // Changing the scene destroys the fires without a call to DestroyFire, so this exercises the
  // clean-up in OnDestroy.
  scene.World().BeginScene("Elsewhere", 2);
  EXPECT_TRUE(Fire::fireBalls.Get().empty()) << "an unloaded scene's fires leave the registry";
}

// The registry is filled far from the barrels, so the first explosion's fire is refused for the
// bound alone; once one fire is put out, the second barrel gets its fire.
TEST(FireTest, AnExplosiveThatSpawnsFireMakesItThroughTheSameBound) {
  FireTestWorld scene;
  for (std::size_t i = 0; i < Fire::kMostFires; ++i) scene.MakeFire(kNowhere + Vector3(i, 0, 0));
  GameObject& barrel = scene.Make("Props/ExplosiveBarrel", {0, 0.45f, -5});
  Explosive* explosive = barrel.GetComponent<Explosive>();
  explosive->SpawnFire = true;
  explosive->Explode();
  scene.Frames(1);
  EXPECT_EQ(scene.Fires(), static_cast<int>(Fire::kMostFires));
  Fire::fireBalls.Get().front()->gameObject().GetComponent<Fire>()->DestroyFire();
  GameObject& second = scene.Make("Props/ExplosiveBarrel", {0, 0.45f, -8});
  second.GetComponent<Explosive>()->SpawnFire = true;
  second.GetComponent<Explosive>()->Explode();
  scene.Frames(1);
  EXPECT_EQ(scene.FiresNear({0, 0.45f, -8}), 1);
}

}  // namespace
