// Breakable props on a single-player host: what each hit does to health, sounds and the break, and
// how the prop leaves (despawned, destroyed here, or with its pieces only where that shows).
#include <gtest/gtest.h>

#include <vector>

#include "combat/explosives_test_world.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/object/layers.h"
#include "world/prop_breakable.h"

namespace {

using platform::GameObject;
using Type = DamageData::DamageType;

// Only the force and the type vary between hits; every other argument is empty, zero or null, so
// the expected results depend on those two alone.
DamageData Hit(float force, Type type = Type::Default) {
  return DamageData({}, 0, force, nullptr, nullptr, "", type);
}

class PropBreakableTest : public ::testing::Test {
 protected:
  GameObject& Crate(bool spawn = true) { return scene.Make("Props/WoodenCrate", {0, 0.4f, 0}, {0, 0, 1}, spawn); }
  // Counts broken crates among the active scene's root objects. One already marked for destruction
  // is skipped, because it can still be listed until the removal completes.
  int Pieces() {
    int n = 0;
    for (const GameObject* root : scene.World().RootObjects(scene.World().ActiveScene().id)) {
      n += root->Name() == "WoodenCrateBroken" && !root->IsBeingDestroyed();
    }
    return n;
  }

  ExplosivesTestWorld scene;
  platform::LogCapture log;
};

// One row of the table. `health` is what must remain of a starting 30, and `breaks` is checked
// three ways: against the event, the break sound and the `broken` flag.
struct HitCase {
  const char* name;
  std::vector<DamageData> hits;
  float health;
  int damagedLines, damageSounds, breaks;
};

TEST_F(PropBreakableTest, HitTable) {
  // Fire takes a tenth of its force, so 30 leaves 27. Reaching exactly 0 already breaks the prop,
  // and the breaking hit gives no damage line or damage sound. Later hits still lower health
  // without a second break: 30 - 30 - 10 - 5 = -15, the last 5 coming from a fire hit of 50.
  const std::vector<HitCase> cases = {
      {"30 Default", {Hit(20)}, 10, 1, 1, 0},
      {"30 Fire takes 3, silently", {Hit(30, Type::Fire)}, 27, 0, 0, 0},
      {"exactly to 0 breaks", {Hit(30)}, 0, 0, 0, 1},
      {"hits after the break do nothing", {Hit(30), Hit(10), Hit(50, Type::Fire)}, -15, 0, 0, 1},
      {"an explosion's hit counts in full", {Hit(12, Type::Explosion)}, 18, 1, 1, 0},
  };
  for (const HitCase& c : cases) {
    GameObject& crate = Crate(false);
    PropBreakable& prop = *crate.GetComponent<PropBreakable>();
    prop.Health = 30;
    int raised = 0;
    prop.onBroken.Subscribe([&raised] { ++raised; });
    // Cleared after the crate is made, so the counts below come from this row's hits alone.
    log.Clear();
    scene.Audio().ClearPlays();
    for (const DamageData& hit : c.hits) crate.GetComponent<Damagable>()->Damage(hit);
    EXPECT_FLOAT_EQ(prop.Health, c.health) << c.name;
    EXPECT_EQ(log.Count(platform::LogLevel::Info, "damaged"), c.damagedLines) << c.name;
    EXPECT_EQ(log.Count(platform::LogLevel::Info, "playingsound"), c.damageSounds) << c.name;
    EXPECT_EQ(scene.Plays("Impact"), c.damageSounds) << c.name;
    EXPECT_EQ(raised, c.breaks) << c.name;
    EXPECT_EQ(scene.Plays("WoodBreak"), c.breaks) << c.name;
    EXPECT_EQ(prop.broken, c.breaks > 0) << c.name;
    // The frame lets the removal finish before the next row puts a crate in the same place.
    scene.World().Destroy(crate);
    scene.Frames(1);
  }
}

TEST_F(PropBreakableTest, TakesItsLayerAndTag) {
  GameObject& crate = Crate();
  EXPECT_EQ(crate.Layer(), 18);
  EXPECT_EQ(platform::Layers::LayerToName(18), "BreakableProp");
  EXPECT_TRUE(crate.CompareTag("PropBreakable"));
  EXPECT_FALSE(crate.GetComponent<Damagable>()->OnlyDirectDamage) << "area damage wears it too";
}

TEST_F(PropBreakableTest, TheHostRemovesABrokenPropSpawnedOrNot) {
  for (const bool spawned : {true, false}) {
    GameObject& crate = Crate(spawned);
    // The reference turns false once the object is gone, which the plain C++ reference could not
    // show.
    const platform::Ref<GameObject> prop(crate);
    scene.Audio().ClearPlays();
    crate.GetComponent<Damagable>()->Damage(Hit(100));
    scene.Frames(1);
    EXPECT_FALSE(prop) << "spawned " << spawned;
    EXPECT_EQ(Pieces(), 1) << "spawned " << spawned;
    EXPECT_EQ(scene.Plays("WoodBreak"), 1) << "the host's removal plays nothing more";
    // Outlasts the pieces' timers, and also leaves the scene empty so the second pass can expect
    // exactly one broken crate again.
    scene.Seconds(6.5f);
    EXPECT_EQ(Pieces(), 0) << "the pieces go by their timers";
  }
}

TEST_F(PropBreakableTest, AnExplosivePropIsLeftForItsBlast) {
  GameObject& barrel = scene.Make("Props/ExplosiveBarrel", {0, 0.45f, 0});
  const platform::Ref<GameObject> prop(barrel);
  barrel.GetComponent<Damagable>()->Damage(Hit(30));
  scene.Frames(1);
  // Asserted rather than expected, because the next line uses the barrel and must not run if it is
  // gone.
  ASSERT_TRUE(prop) << "the break leaves it standing";
  EXPECT_TRUE(barrel.GetComponent<PropBreakable>()->broken);
  scene.Seconds(0.3f);
  EXPECT_FALSE(prop);
  EXPECT_EQ(scene.Explosions(), 1);
}

TEST_F(PropBreakableTest, BuildingModesRemovalBreaksVisiblyUnlessFlaggedOrUnloading) {
  GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Building;
  GameObject& removed = Crate();
  scene.World().Destroy(removed);
  scene.Frames(1);
  EXPECT_EQ(Pieces(), 1);
  EXPECT_EQ(scene.Plays("WoodBreak"), 1);

  // The plays are not cleared here, so the totals of 1 below still belong to the first crate; a
  // break of this one would make them 2.
  GameObject& flagged = Crate();
  flagged.GetComponent<PropBreakable>()->DonDoEffect = true;
  scene.World().Destroy(flagged);
  scene.Frames(1);
  EXPECT_EQ(Pieces(), 1) << "a flagged copy leaves nothing";
  EXPECT_EQ(scene.Plays("WoodBreak"), 1);

  // The first crate's pieces must be gone before the level changes, so that only the new, unbroken
  // crate is left to react to the unloading.
  scene.Seconds(7);
  Crate();
  scene.Audio().ClearPlays();
  scene.World().BeginScene("Next", 2);
  EXPECT_EQ(Pieces(), 0) << "an unloading level shows no breaks";
  EXPECT_EQ(scene.Plays("WoodBreak"), 0);
}

}  // namespace
