// Explosives, rockets, throwables and the small components beside them, in a headless single-player
// host with seeded draws: who a blast spares, how far it pushes and damages, fuses and impacts,
// thrown grenades and sticky charges, and the timers that remove what lives for a while.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "combat/add_force.h"
#include "combat/blast.h"
#include "combat/destroy_timer.h"
#include "combat/explosive.h"
#include "combat/explosives_test_world.h"
#include "combat/rocket.h"
#include "combat/throwable.h"
#include "core/network_player.h"
#include "modes/ai_base.h"
#include "modes/gamemode_manager.h"
#include "modes/siege_supply.h"

namespace {

using platform::GameObject;
using platform::Vector3;
using Mode = GamemodeManager::Gamemode;

// The tests place targets, walls and explosives in a seeded world, set them off by a call, a hit,
// a fuse or an impact, and step frames. They then read the hits the targets recorded, the speeds
// of bodies and the number of Explosion objects. These effects stay in the world during a test, so
// later counts include earlier blasts. Frames are 0.02 s, and the expected times and speeds below
// are worked out from that step.
class ExplosivesTest : public ::testing::Test {
 protected:
  // A rocket of the launcher's template, still for its whole life unless it is given a velocity.
  Rocket& StillRocket(Vector3 at, bool spawn = true) {
    Rocket& rocket = *scene.Make("Projectiles/Rocket", at, {0, 0, 1}, spawn).GetComponent<Rocket>();
    // Set before the first frame is stepped, which is when the rocket would start to fly.
    rocket.Velocity = 0;
    return rocket;
  }
  float Speed(const GameObject& body) { return glm::length(body.GetComponent<platform::Rigidbody>()->Velocity()); }

  ExplosivesTestWorld scene;
};

// One object in reach of a blast, and the damage each kind of blast gives it with players allowed to
// hurt each other (Demolition) and not (Siege); none means it is spared.
struct SkipRow {
  const char* name;
  std::function<GameObject&(ExplosivesTestWorld&)> make;
  // In order: an explosive with and without player damage allowed, then a rocket with and without.
  std::optional<float> explosivePvp, explosiveNoPvp, rocketPvp, rocketNoPvp;
  // The client the explosive hurts even where players are protected; the default 3 is the id the
  // first row's player is given.
  std::uint64_t explosiveOwner = 3;
  bool damageAi = true;
};

GameObject& Player(ExplosivesTestWorld& s, std::uint64_t owner) {
  GameObject& avatar = s.Make("Network/Player", {0, 0, 0}, {0, 0, 1}, false);
  // The avatar is made unspawned so that the owner is given with the spawn itself.
  avatar.GetComponent<platform::NetworkObject>()->SpawnWithOwnership(owner);
  return avatar;
}

// Makes a bare damageable object plus whatever `add` puts on it, so a row's result depends on
// those components alone and not on a full template.
GameObject& With(ExplosivesTestWorld& s, const std::function<void(GameObject&)>& add) {
  GameObject& object = s.World().CreateGameObject("Thing");
  object.AddComponent<Damagable>();
  add(object);
  return object;
}

// Each kind of blast has its own two amounts, 100 and 60 for the explosive, 150 and 50 for the
// rocket, so the number returned tells which rule was applied. In Siege another player is spared
// by both kinds, while the explosive's own owner still takes 60, and the rocket, which names
// nobody in alwaysHurts, spares that owner as well.
TEST_F(ExplosivesTest, BlastsSpareByTheirSourcesRules) {
  const std::optional<float> none;
  const std::vector<SkipRow> rows = {
      {"the charge's owner", [](auto& s) -> GameObject& { return Player(s, 3); }, 60, 60, 50, none},
      {"another player", [](auto& s) -> GameObject& { return Player(s, 4); }, 60, none, 50, none},
      {"the host, by a level barrel", [](auto& s) -> GameObject& { return Player(s, 0); }, 60, 60, 50, none, 0},
      {"an AI soldier, DamageAi off",
       [](auto& s) -> GameObject& { return With(s, [](GameObject& o) { o.AddComponent<AiBase>(); }); }, none, none,
       none, none, 3, false},
      {"an AI soldier, DamageAi on",
       [](auto& s) -> GameObject& { return With(s, [](GameObject& o) { o.AddComponent<AiBase>(); }); }, 100, 100, 150,
       150},
      {"the supply crate",
       [](auto& s) -> GameObject& { return With(s, [](GameObject& o) { o.AddComponent<SiegeSupply>(); }); }, none,
       none, none, none},
      {"a thrown charge",
       [](auto& s) -> GameObject& {
         // Explosive and Throwable together are what mark a charge; with Explosive alone the
         // object counts as a barrel, as a later row shows.
         return With(s, [](GameObject& o) {
           o.AddComponent<Explosive>();
           o.AddComponent<Throwable>();
         });
       },
       none, none, 150, 150},
      {"a spent explosive",
       [](auto& s) -> GameObject& {
         // Exploded is the only difference from the unexploded barrel row, so it alone makes an
         // explosive spare the object.
         return With(s, [](GameObject& o) { o.AddComponent<Explosive>().Exploded = true; });
       },
       none, none, 150, 150},
      {"an unexploded barrel",
       [](auto& s) -> GameObject& { return With(s, [](GameObject& o) { o.AddComponent<Explosive>(); }); }, 100, 100,
       150, 150},
      {"something without a Damagable",
       [](auto& s) -> GameObject& { return s.World().CreateGameObject("Rock"); }, none, none, none, none},
  };
  for (const SkipRow& row : rows) {
    // Targets of earlier rows stay in the world, which does not matter because DamageTo is asked
    // about one given object.
    GameObject& target = row.make(scene);
    for (const Mode mode : {Mode::Demolition, Mode::Siege}) {
      GamemodeManager::CurrentGamemode = mode;
      const bool pvp = mode == Mode::Demolition;
      Blast explosive;
      explosive.damage = 100;
      explosive.playerDamage = 60;
      explosive.damageAi = row.damageAi;
      explosive.sparesCharges = true;
      // In the level barrel's row this is 0, so the host's player is hurt by the explosive in
      // Siege too.
      explosive.alwaysHurts = row.explosiveOwner;
      Blast rocket;
      rocket.damage = 150;
      rocket.playerDamage = 50;
      rocket.damageAi = row.damageAi;
      // Comparing optionals keeps "spared" apart from a hit of 0: an empty value equals only
      // another empty one.
      EXPECT_EQ(explosive.DamageTo(target), pvp ? row.explosivePvp : row.explosiveNoPvp) << row.name << ", pvp " << pvp;
      EXPECT_EQ(rocket.DamageTo(target), pvp ? row.rocketPvp : row.rocketNoPvp) << row.name << ", pvp " << pvp;
    }
  }
}

TEST_F(ExplosivesTest, TheStructurePointsLieWithinHalfTheRadius) {
  Blast blast;
  blast.center = {1, 2, 3};
  blast.radius = 3;
  const std::vector<platform::RaycastHit> first = blast.StructurePoints();
  ASSERT_EQ(first.size(), 6u);
  // Half of radius 3 is 1.5; the small extra allows for float rounding.
  for (const platform::RaycastHit& hit : first) EXPECT_LE(platform::Distance(hit.point, blast.center), 1.5f + 1e-5f);
  // The first draw has to equal the one made after Seed(7), so the test world itself must start
  // from seed 7 with nothing drawn beforehand. An added draw during setup would break the
  // comparison.
  scene.World().GetRandom().Seed(7);
  const std::vector<platform::RaycastHit> again = blast.StructurePoints();
  scene.World().GetRandom().Seed(8);
  const std::vector<platform::RaycastHit> other = blast.StructurePoints();
  EXPECT_EQ(first.front().point, again.front().point) << "seeded draws repeat";
  EXPECT_NE(first.front().point, other.front().point);
}

// Within R the push falls off in proportion to the distance; up to 3R targets are damaged, unpushed.
TEST_F(ExplosivesTest, ABlastPushesWithinItsRadiusAndDamagesWithinThreeRadii) {
  Rocket& rocket = StillRocket({0, 1, 0});
  // With R = 2 the push ends at 2 m and the damage at 6 m. Half is 1 m away and gets 500 x (1 -
  // 1/2) = 250 N, Far at 4 m is damaged but not pushed, and Outside at 6.5 m gets nothing.
  rocket.ExplosionRadius = 2;
  rocket.explosionForce = 500;
  ExplosivesTestWorld::Target& half = scene.AddTarget({1, 1, 0}, 1, "Half");
  ExplosivesTestWorld::Target& far = scene.AddTarget({-4, 1, 0}, 1, "Far");
  ExplosivesTestWorld::Target& outside = scene.AddTarget({0, 1, 6.5f}, 1, "Outside");
  scene.Frames(1);
  rocket.Explode();
  // The force acts in the physics step, so a speed can only be read after a frame.
  scene.Frames(1);
  // One step of 500 N at half strength on 1 kg: 0.02 s x 250 m/s^2.
  EXPECT_NEAR(Speed(*scene.World().Find("Half")), 5, 0.05f);
  EXPECT_FLOAT_EQ(Speed(*scene.World().Find("Far")), 0);
  ASSERT_EQ(half.hits.size(), 1u);
  ASSERT_EQ(far.hits.size(), 1u);
  EXPECT_TRUE(outside.hits.empty());
  const DamageData& hit = far.hits.front();
  EXPECT_FLOAT_EQ(hit.force, 150);
  EXPECT_EQ(hit.damageType, DamageData::DamageType::Explosion);
  EXPECT_FLOAT_EQ(hit.radius, 0);
  // The hit reports the blast's centre, not the place where the target stands.
  EXPECT_EQ(hit.hit.point, Vector3(0, 1, 0));
  EXPECT_EQ(hit.ColliderTag, "");
}

TEST_F(ExplosivesTest, WithNothingInReachTheWallStillBreaks) {
  GameObject& wall = scene.Wall("Wall", {0, 0, 2}, 4);
  // The structure has to be known to the destruction manager before a blast can split its plates.
  scene.destruction->InitStructure(&wall);
  Rocket& rocket = StillRocket({0.2f, 1.5f, 1.7f});
  // No damageable object is placed near, so the wall has to be broken through the blast's own
  // structure points and not as a side effect of hitting a target.
  rocket.ExplosionRadius = 2;
  scene.Frames(1);
  rocket.Explode();
  // Plates are processed over several frames, so the count is taken only when no work is left.
  ASSERT_TRUE(scene.RunUntilIdle());
  EXPECT_NE(StructureTestScene::PlateCount(wall), 16) << "its plates split";
  EXPECT_EQ(scene.Explosions(), 1);
  EXPECT_EQ(scene.World().FindObjectOfType<Rocket>(), nullptr) << "the blast removes the rocket";
}

TEST_F(ExplosivesTest, EachBlastRunsOnce) {
  Explosive& charge = *scene.Make("Projectiles/C4Charge", {0, 0.2f, 0}).GetComponent<Explosive>();
  // Without a random delay both detonations are due in the same frame, the hardest case for the
  // run-once rule.
  charge.RandomDelay = 0;
  ExplosivesTestWorld::Target& near = scene.AddTarget({1, 0.2f, 0});
  scene.Frames(1);
  // Two detonations whose delays end in the same frame.
  charge.ExplodeOnServer_ServerRpc();
  charge.ExplodeOnServer_ServerRpc();
  scene.Frames(2);
  EXPECT_EQ(scene.Explosions(), 1);
  // A repeated blast would show here as a second hit, even if only one effect had been spawned.
  EXPECT_EQ(near.hits.size(), 1u);

  // A thruster without a child: the rocket still blasts once and goes.
  Rocket& rocket = StillRocket({0, 0.2f, 10});
  // Detaching the child leaves the thruster empty at the time of the blast, when the trail would
  // normally be taken from it. The rocket stands 10 m from the charge, so the first blast does not
  // reach it.
  rocket.thruster->GetChild(0)->gameObject().transform().SetParent(nullptr);
  scene.Frames(1);
  rocket.Explode();
  rocket.Explode();
  scene.Frames(1);
  // One from the charge above and one from the rocket.
  EXPECT_EQ(scene.Explosions(), 2);
  EXPECT_EQ(scene.World().FindObjectOfType<Rocket>(), nullptr);
}

TEST_F(ExplosivesTest, AnExplosivesBlastLeavesAThrownChargeAndARocketsDestroysItUnexploded) {
  GameObject& charge = scene.Make("Projectiles/C4Charge", {0.5f, 0.1f, 0});
  // Pins the charge, so the barrel's push cannot move it away before the rocket's turn.
  charge.GetComponent<platform::Rigidbody>()->isKinematic = true;
  GameObject& barrel = scene.Make("Props/ExplosiveBarrel", {-0.5f, 0.45f, 0});
  scene.Frames(1);
  // Called directly, so the blast comes without a break or a random delay before it.
  barrel.GetComponent<Explosive>()->Explode();
  scene.Frames(2);
  ASSERT_NE(scene.World().FindObjectOfType<Throwable>(), nullptr) << "an explosive leaves the charge";
  EXPECT_FALSE(charge.GetComponent<Explosive>()->Exploded);

  Rocket& rocket = StillRocket({-0.5f, 0.45f, 0});
  scene.Frames(1);
  rocket.Explode();
  // Far longer than the charge's random delay: had the rocket's hit set it off, a third explosion
  // would have been counted.
  scene.Seconds(1);
  EXPECT_EQ(scene.World().FindObjectOfType<Throwable>(), nullptr) << "a rocket's hit destroys the charge";
  EXPECT_EQ(scene.Explosions(), 2) << "the barrel's and the rocket's; the charge never blew";
}

TEST_F(ExplosivesTest, ABarrelInReachChainsAfterItsOwnDelay) {
  GameObject& first = scene.Make("Props/ExplosiveBarrel", {0, 0.45f, 0});
  Explosive& second = *scene.Make("Props/ExplosiveBarrel", {1.5f, 0.45f, 0}).GetComponent<Explosive>();
  // Only the first barrel loses its delay; the second keeps its own, which is what separates the
  // two blasts in time.
  first.GetComponent<Explosive>()->RandomDelay = 0;
  scene.Frames(1);
  // Damage breaks the prop, so this runs the whole chain from the break to the blast instead of
  // calling Explode.
  first.GetComponent<Damagable>()->Damage(DamageData({}, 0, 30, nullptr, nullptr, "", DamageData::DamageType::Default));
  scene.Frames(1);
  EXPECT_EQ(scene.Explosions(), 1);
  EXPECT_FALSE(second.Exploded) << "it waits for its own delay";
  // Just over the 0.2 s upper bound, so the second barrel is due whatever delay was drawn.
  scene.Seconds(0.22f);
  EXPECT_EQ(scene.Explosions(), 2);
  EXPECT_EQ(scene.World().FindObjectOfType<Explosive>(), nullptr);
}

// Fuses and impacts; the rocket flies kinematic until its first frame.
TEST_F(ExplosivesTest, ARocketBlastsAtItsFuseOrOnImpact) {
  Rocket& timed = StillRocket({0, 1, -10});
  EXPECT_TRUE(timed.GetComponent<platform::Rigidbody>()->isKinematic) << "kinematic when created";
  scene.Frames(1);
  EXPECT_FALSE(timed.GetComponent<platform::Rigidbody>()->isKinematic);
  // With the frame already stepped this makes 5.92 s, just short of 6; the next 0.2 s brings it to
  // 6.12.
  scene.Seconds(5.9f);
  EXPECT_EQ(scene.Explosions(), 0);
  scene.Seconds(0.2f);
  EXPECT_EQ(scene.Explosions(), 1) << "at its 6 s fuse";

  scene.Block("Slab", {0, 1, 3}, {4, 4, 0.4f});
  // The last argument points against the flight: with {0, 0, -1} the rocket goes towards +z, into
  // the slab whose near face is at 3 - 0.2 = 2.8.
  scene.Make("Projectiles/Rocket", {0, 1, 0}, {0, 0, -1});
  scene.Seconds(0.5f);
  EXPECT_EQ(scene.Explosions(), 2) << "on impact with the slab";

  Rocket& fused = *scene.Make("Projectiles/Rocket", {0, 1, 0}, {0, 0, -1}).GetComponent<Rocket>();
  fused.ExplodeOnlyWithFuse = true;
  fused.Fuse = 1;
  // The rocket before it reached the slab within the same 0.5 s, so this one has been in contact
  // and ignored it. The 0.6 s that follow pass its 1 s fuse.
  scene.Seconds(0.5f);
  EXPECT_EQ(scene.Explosions(), 2) << "impacts do not set it off";
  scene.Seconds(0.6f);
  EXPECT_EQ(scene.Explosions(), 3);
}

// A rocket covers 0.8 m a physics step: it is found touching a thin wall only once it is half through.
TEST_F(ExplosivesTest, ARocketBlowsUpOnTheFaceOfAThinWallItHits) {
  GameObject& wall = scene.Wall("Wall", {0, 0, 5}, 4);
  wall.transform().SetEulerAngles({0, 90, 0});
  scene.destruction->InitStructure(&wall);
  // Each at its own corner of the wall, clear of the others' holes, starting a fifth of a step further.
  const std::vector<platform::Vector2> corners = {{-1.5f, 0.5f}, {1.5f, 0.5f}, {-1.5f, 3.5f}, {1.5f, 3.5f}, {0, 2}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    // The starts run from 0 to 0.64 m, which spreads the moment of impact over one 0.8 m step. A
    // sixth start at 0.8 would repeat the first.
    const float start = 0.16f * static_cast<float>(i);
    scene.Make("Projectiles/Rocket", {corners[i].x, corners[i].y, start}, {0, 0, -1});
    scene.Seconds(0.5f);
    const std::vector<Explosion*> blasts = scene.World().FindObjectsOfType<Explosion>();
    // The effects of earlier rockets are still there, so the count grows by one each time and the
    // newest is taken from the back.
    ASSERT_EQ(blasts.size(), i + 1);
    const float z = blasts.back()->transform().Position().z;
    // The wall is centred on z = 5 with its near face at about 4.9. The upper limit allows only
    // about a centimetre beyond that, so a blast from inside the wall fails.
    EXPECT_LE(z, 4.91f) << "starting " << start << " m on";
    EXPECT_GE(z, 4.5f) << "starting " << start << " m on";
  }
}

TEST_F(ExplosivesTest, AStaticRocketStaysKinematic) {
  Rocket& rocket = StillRocket({0, 1, 0});
  // Must be set before the first frame, which otherwise turns the rocket's body from kinematic to
  // dynamic.
  rocket.StaticFromStart = true;
  scene.Frames(2);
  EXPECT_TRUE(rocket.GetComponent<platform::Rigidbody>()->isKinematic);
}

// The AI's breach charge is a rocket the host makes and never network-spawns.
TEST_F(ExplosivesTest, ANeverSpawnedRocketBlastsOnTheHost) {
  // The false leaves out the network spawn, so the fuse must run without it: 0.5 s, checked after
  // 0.6 s.
  Rocket& charge = StillRocket({0, 1, 0}, false);
  charge.Fuse = 0.5f;
  charge.StaticFromStart = true;
  scene.Seconds(0.6f);
  EXPECT_EQ(scene.Explosions(), 1);
}

TEST_F(ExplosivesTest, TheTrailLingersFiveSecondsAfterTheBlast) {
  Rocket& rocket = StillRocket({0, 1, 0});
  scene.Seconds(0.2f);
  platform::Transform* trail = rocket.thruster->GetChild(0);
  // The trail outlives the rocket and is then destroyed itself, so it is followed by Ref instead
  // of by the raw pointer.
  const platform::Ref<GameObject> smoke(trail->gameObject());
  const Vector3 where = trail->Position();
  rocket.Explode();
  scene.Frames(1);
  ASSERT_TRUE(smoke);
  // Left under the thruster, the trail would be destroyed along with the rocket. It is detached in
  // place, hence the unchanged world position.
  EXPECT_EQ(smoke->transform().Parent(), nullptr);
  EXPECT_EQ(smoke->transform().Position(), where);
  // Emission has stopped, while the smoke already in the air keeps its time to fade.
  EXPECT_FALSE(smoke->GetComponent<platform::ParticleSystem>()->IsEmitting());
  // One frame plus 4.8 s is 4.82 s, still inside the five seconds; the next 0.4 s makes it 5.22.
  scene.Seconds(4.8f);
  EXPECT_TRUE(smoke);
  scene.Seconds(0.4f);
  EXPECT_FALSE(smoke);
}

// A grenade carries a fuse rocket, whose kinematic start must not swallow the throw, in either order.
TEST_F(ExplosivesTest, AThrownGrenadeFliesAndBlastsAtThreeSeconds) {
  for (const bool rocketFirst : {true, false}) {
    GameObject& grenade = scene.World().CreateGameObject("Grenade");
    grenade.transform().SetPosition({0, 5, 0});
    grenade.AddComponent<platform::BoxCollider>().size = platform::Vector3(0.12f);
    grenade.AddComponent<platform::Rigidbody>().mass = 0.4f;
    // Shared by both orders, so the two passes differ only in which component is added first.
    auto addRocket = [&] {
      Rocket& fuse = grenade.AddComponent<Rocket>();
      fuse.ExplodeOnlyWithFuse = true;
      fuse.Fuse = 3;
    };
    if (rocketFirst) addRocket();
    grenade.AddComponent<Throwable>().ThrowForce = 240;
    if (!rocketFirst) addRocket();
    // The rocket part releases the body from its kinematic start on the first frame, so the throw
    // shows only after that.
    scene.Frames(2);
    const Vector3 v = grenade.GetComponent<platform::Rigidbody>()->Velocity();
    // 240 N for one 0.02 s step on 0.4 kg gives 240 x 0.02 / 0.4 = 12 m/s.
    EXPECT_NEAR(v.z, 12, 0.1f) << "rocket first " << rocketFirst;
    // The second pass still finds the first grenade's explosion in the world, so the counts are
    // relative.
    const int before = scene.Explosions();
    // The two frames stepped before make this 2.84 s, short of the 3 s fuse; with the next 0.3 s
    // it is 3.14.
    scene.Seconds(2.8f);
    EXPECT_EQ(scene.Explosions(), before) << "rocket first " << rocketFirst;
    scene.Seconds(0.3f);
    EXPECT_EQ(scene.Explosions(), before + 1) << "rocket first " << rocketFirst;
  }
}

TEST_F(ExplosivesTest, AStickyChargeStopsFacingTheSurfaceAndSoundsOnce) {
  scene.Block("Slab", {0, 1, 3}, {4, 4, 0.4f});
  GameObject& charge = scene.Make("Projectiles/C4Charge", {0, 1, 0});
  // Without gravity the charge flies level at 1 m and meets the slab squarely.
  charge.GetComponent<platform::Rigidbody>()->useGravity = false;
  scene.Seconds(1);
  auto* body = charge.GetComponent<platform::Rigidbody>();
  EXPECT_TRUE(body->isKinematic);
  // The slab is 0.4 m thick around z = 3, so its near face lies at 2.8.
  EXPECT_NEAR(charge.transform().Position().z, 2.8f, 0.03f) << "on the slab's face";
  // The face's outward direction is -z, and a dot product above 0.99 allows a tilt of about 8
  // degrees.
  EXPECT_GT(glm::dot(charge.transform().Forward(), Vector3(0, 0, -1)), 0.99f) << "faces out of the slab";
  EXPECT_EQ(scene.Plays("Impact"), 1);
  const Vector3 stuck = charge.transform().Position();
  // A second in contact shows that the stuck charge neither creeps nor plays its sound again.
  scene.Seconds(1);
  EXPECT_EQ(charge.transform().Position(), stuck);
  EXPECT_EQ(scene.Plays("Impact"), 1);
}

TEST_F(ExplosivesTest, AShotChargeGoesWithoutABlast) {
  GameObject& charge = scene.Make("Projectiles/C4Charge", {0, 0.1f, 0});
  scene.Frames(1);
  // The same kind of hit that makes a barrel blast only removes a charge. The wait after it is
  // longer than the random delay, so a late blast would be seen.
  charge.GetComponent<Damagable>()->Damage(DamageData({}, 0, 20, nullptr, nullptr, "", DamageData::DamageType::Default));
  scene.Seconds(0.5f);
  EXPECT_EQ(scene.World().FindObjectOfType<Throwable>(), nullptr);
  EXPECT_EQ(scene.Explosions(), 0);
}

// Four pieces are pushed, each with its own draws, to test the bounds on more than one value.
TEST_F(ExplosivesTest, AddForceGivesOneImpulseAndOneSpinWithinTheirBounds) {
  for (int i = 0; i < 4; ++i) {
    GameObject& piece = scene.World().CreateGameObject("Piece");
    // 3 m apart, so the pieces' boxes do not touch and disturb each other's speed.
    piece.transform().SetPosition({3.0f * i, 10, 0});
    piece.AddComponent<platform::BoxCollider>();
    auto& body = piece.AddComponent<platform::Rigidbody>();
    body.mass = 2;
    // With gravity and angular drag off, the speeds after three frames still show the single push
    // and the single spin; a force repeated each frame would exceed the bounds.
    body.useGravity = false;
    body.angularDrag = 0;
    AddForce& push = piece.AddComponent<AddForce>();
    push.forceMin = {-2, 4, 1};
    push.forceMax = {2, 6, 1};
    push.angForceMin = {0, 0.1f, 0};
    push.angForceMax = {0, 0.3f, 0};
    scene.Frames(3);
    const Vector3 v = body.Velocity() * 2.0f;  // the impulse, on 2 kg
    EXPECT_GE(v.x, -2 - 1e-4f);
    EXPECT_LE(v.x, 2 + 1e-4f);
    EXPECT_GE(v.y, 4 - 1e-4f);
    EXPECT_LE(v.y, 6 + 1e-4f);
    // Both z limits are 1, so this component is fixed, whatever is drawn.
    EXPECT_NEAR(v.z, 1, 1e-4f);
    EXPECT_GT(body.AngularVelocity().y, 0);
    EXPECT_NEAR(body.AngularVelocity().x, 0, 1e-5f);
  }
}

struct TimerCase {
  const char* name;
  float seconds;
  // The setup: whether the timer hides instead of destroying, whether the object has a network
  // identity, and whether the peer has stopped being the host.
  bool disable, networked, client;
  // What remains after 1.1 s. shownAfter is read only if the object still exists, so its value
  // means nothing in the rows where the object is gone.
  bool objectAfter, shownAfter, timerAfter;
};

TEST_F(ExplosivesTest, DestroyTimerTable) {
  const std::vector<TimerCase> cases = {
      {"plain object", 1, false, false, false, false, false, false},
      {"hides with Disable", 1, true, false, false, true, false, true},
      {"-1 removes only the timer", -1, false, false, false, true, true, false},
      {"network object on the host", 1, false, true, false, false, false, false},
      {"network object on a client", 1, false, true, true, true, true, true},
  };
  for (const TimerCase& c : cases) {
    // Shutting the session down means this peer no longer acts as host. It is not started again,
    // so the client row has to stay last in the table.
    if (c.client) scene.network->Shutdown();
    GameObject& thing = scene.World().CreateGameObject("Thing");
    if (c.networked) thing.AddComponent<platform::NetworkObject>();
    DestroyTimer& timer = thing.AddComponent<DestroyTimer>();
    timer.seconds = c.seconds;
    timer.Disable = c.disable;
    // The object, the timer or both may be gone when they are checked, and only a Ref can be asked
    // about that afterwards.
    const platform::Ref<GameObject> object(thing);
    const platform::Ref<DestroyTimer> counting(timer);
    scene.Seconds(1.1f);
    EXPECT_EQ(static_cast<bool>(object), c.objectAfter) << c.name;
    if (object) {
      EXPECT_EQ(object->ActiveSelf(), c.shownAfter) << c.name;
    }
    EXPECT_EQ(static_cast<bool>(counting), c.timerAfter) << c.name;
  }
}

TEST_F(ExplosivesTest, ADisabledTimerCyclesAndAPausedOneActsOnTheFirstFrameAfterResume) {
  GameObject& line = scene.World().CreateGameObject("Line");
  DestroyTimer& cycling = line.AddComponent<DestroyTimer>();
  cycling.seconds = 1;
  cycling.Disable = true;
  scene.Seconds(1.1f);
  EXPECT_FALSE(line.ActiveSelf());
  // Hiding the object also puts the count back to zero, which lets the timer start a full new
  // lifetime when the object is shown again.
  EXPECT_FLOAT_EQ(cycling.elapsed, 0);
  line.SetActive(true);
  // Half of the new second: still shown at 0.5 s, hidden by 1.1 s.
  scene.Seconds(0.5f);
  EXPECT_TRUE(line.ActiveSelf());
  scene.Seconds(0.6f);
  EXPECT_FALSE(line.ActiveSelf()) << "hidden again one lifetime after it was shown";

  GameObject& held = scene.World().CreateGameObject("Held");
  const platform::Ref<GameObject> stays(held);
  DestroyTimer& paused = held.AddComponent<DestroyTimer>();
  paused.seconds = 0.5f;
  paused.Pause();
  // Four times the 0.5 s lifetime, so only the pause can be keeping the object.
  scene.Seconds(2);
  ASSERT_TRUE(stays);
  EXPECT_GT(paused.elapsed, 0.5f) << "the count goes on while paused";
  // Resetting clears the count but does not end the pause: after another 0.6 s the time is up
  // again and the object still stands.
  paused.ResetTimer();
  EXPECT_FLOAT_EQ(paused.elapsed, 0);
  scene.Seconds(0.6f);
  ASSERT_TRUE(stays);
  paused.Resume();
  // 0.6 s have been counted against a limit of 0.5, so a single frame must be enough.
  scene.Frames(1);
  EXPECT_FALSE(stays) << "past its time, it acts on the first frame after Resume";
}

}  // namespace
