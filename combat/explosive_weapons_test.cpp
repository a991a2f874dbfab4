// The C4 and rocket launcher add-ons on the local rig's first-person models, and the camera shake of
// an explosion, on a single-player host.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/explosion.h"
#include "combat/explosive.h"
#include "combat/throwable.h"
#include "combat/weapon_test_world.h"
#include "platform/net/network_manager.h"
#include "platform/object/game_object.h"

namespace {

using platform::Vector3;

// The fixture fires through the rig's OnHit instead of player input, steps frames, and judges the
// outcome by what is left in the world: Explosion objects show that a blast happened, Throwable
// objects that a charge is still lying there. The constructor starts the host before a test spawns
// or fires anything.
class ExplosiveWeaponsTest : public ::testing::Test {
 protected:
  ExplosiveWeaponsTest() {
    scene.World().CreateGameObject("NetworkManagerSinglePlayer").AddComponent<platform::NetworkManager>().StartHost();
  }
  // Finds the new charge by position, since the spawn call's result is not used. The last
  // explosive within 1 m wins, so `at` must be clear of other explosives.
  Explosive& ThrowCharge(Vector3 at) {
    scene.Rig().SpawnProjectile({"Projectiles/C4Charge"}, at, {0, -1, 0}, 0);
    scene.Frames(1);
    Explosive* charge = nullptr;
    for (Explosive* e : scene.World().FindObjectsOfType<Explosive>()) {
      if (platform::Distance(e->transform().Position(), at) < 1) charge = e;
    }
    return *charge;
  }
  int Blasts() { return static_cast<int>(scene.World().FindObjectsOfType<Explosion>().size()); }

  WeaponTestWorld scene;
};

TEST_F(ExplosiveWeaponsTest, AShotWithTheC4InHandsSetsOffTheOwnCharges) {
  scene.Select("C4");
  scene.Ready();
  scene.Frames(1);
  scene.Rig().OnHit();
  scene.Frames(15);
  EXPECT_EQ(Blasts(), 0) << "no charge, nothing";

  Explosive& charge = ThrowCharge({20, 0.3f, 0});
  scene.Select("M1911");
  scene.Rig().OnHit();
  // Enough frames for a charge's random delay to run out, so a detonation started by the wrong
  // weapon would show.
  scene.Frames(15);
  EXPECT_FALSE(charge.Exploded) << "another weapon's shot";

  scene.Select("C4");
  scene.Rig().OnHit();
  scene.Frames(15);
  EXPECT_EQ(Blasts(), 1);
  EXPECT_EQ(scene.World().FindObjectOfType<Throwable>(), nullptr);
}

TEST_F(ExplosiveWeaponsTest, TheLoadedRocketShowsWhileTheLauncherHasARound) {
  InventoryItem& launcher = scene.Select("RPG");
  scene.Ready();
  scene.Frames(1);
  platform::Transform* rocket = scene.player->transform().Find("Camera/HandSway/Hands/Weapons/RPG/Warhead");
  ASSERT_NE(rocket, nullptr);
  EXPECT_TRUE(rocket->gameObject().ActiveSelf());
  scene.Rig().OnHit();
  EXPECT_EQ(launcher.Ammo, 0);
  EXPECT_FALSE(rocket->gameObject().ActiveSelf()) << "fired";

  // Putting the launcher away and drawing it again checks that the warhead follows the ammo count
  // and does not simply come back with the model.
  scene.Select("M1911");
  scene.Frames(1);
  scene.Select("RPG");
  scene.Frames(1);
  EXPECT_FALSE(rocket->gameObject().ActiveSelf()) << "drawn again empty";

  scene.Ready();
  scene.Frames(1);
  scene.Rig().Reload();
  // No frame is stepped after Reload, so the warhead has to appear within the call itself.
  EXPECT_TRUE(rocket->gameObject().ActiveSelf()) << "a reload starts";
}

TEST_F(ExplosiveWeaponsTest, AnExplosionWithinThirtyMetresShakesTheCamera) {
  platform::Transform& view = scene.View();
  for (const float distance : {10.0f, 40.0f}) {
    // The view must be still before `rest` is sampled, because the last check compares against it
    // exactly.
    scene.Frames(30);
    const Vector3 rest = view.LocalPosition();
    platform::GameObject* effect = platform::Content::Instantiate(scene.World(), "Effects/Explosion");
    effect->transform().SetPosition(view.Position() + Vector3(0, 0, distance));
    float moved = 0;
    for (int i = 0; i < 10; ++i) {
      scene.Frames(1);
      // The shake can pass close to the rest position on any single frame, so the largest offset
      // over ten frames is kept.
      moved = std::max(moved, platform::Distance(view.LocalPosition(), rest));
    }
    // One equality covers both cases: at 10 m the camera must move, at 40 m it must not.
    EXPECT_EQ(moved > 0.01f, distance < 30) << distance << " m";
    scene.Frames(30);
    EXPECT_EQ(view.LocalPosition(), rest) << "back at rest after the shake";
  }
}

}  // namespace
