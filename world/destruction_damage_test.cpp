// Area damage: the passes of the plate iteration, what is in reach, debris, break sounds and the
// busy flag.
#include <gtest/gtest.h>

#include "combat/damagable.h"
#include "platform/base/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "world/debris_lifetime.h"
#include "world/effect_pool.h"
#include "world/structure_test_scene.h"

namespace {

using platform::GameObject;
using platform::Vector3;

// Drives DoDamage on a small scene and judges the result by plate counts, hit counters and
// captured log lines. SetUp adds the manager before a test builds its walls, so these join the
// registry through Register. Hit only starts the work: plates change in later physics steps, so a
// test runs until idle before counting them, and can read the busy flag in between.
struct DestructionDamageTest : ::testing::Test {
  StructureTestScene scene;
  platform::LogCapture log;
  DestructionManager* manager = nullptr;

  void SetUp() override {
    manager = &scene.AddManager();
    manager->DeepDebug = true;
  }
  GameObject& Register(GameObject& root) {
    manager->InitStructure(&root);
    scene.World().Step(1.0f / 60);
    return root;
  }
  void Hit(Vector3 point, float voxel, float radius, bool flamable = false) {
    manager->DoDamage(StructureTestScene::At(point), voxel, radius, std::nullopt, flamable, false);
  }
  // A Damagable on its own box that area damage may reach.
  Damagable& Target(Vector3 at) {
    GameObject& object = scene.World().CreateGameObject("Target");
    object.transform().SetPosition(at);
    object.AddComponent<platform::BoxCollider>();
    Damagable& target = object.AddComponent<Damagable>();
    target.OnlyDirectDamage = false;
    return target;
  }
};

// Checks both ways the iteration can end. A plate is split while its size, the smaller of y and z,
// is above the voxel size, and removed once it is not: 0.2 against a voxel of 0.2 goes at once, so
// one removing pass and one empty pass make 2.
TEST_F(DestructionDamageTest, PassesSplitUntilTheVoxelSizeThenRemoveAndEndByBoundOrByAnEmptyPass) {
  struct Case {
    const char* what;
    Vector3 plate;
    float voxel;
    int passes;
    bool bounded;
    int platesLeft;
  } cases[] = {
      // 0.8 -> 0.4 -> 0.2 -> removed -> an empty pass; the bound of 5 is not reached.
      {"square 0.8 by 0.2", {0.2f, 0.8f, 0.8f}, 0.2f, 4, false, 0},
      {"exactly the voxel size is removed", {0.2f, 0.2f, 0.2f}, 0.2f, 2, false, 0},
      // Quarters of a plate whose kept axis is Z keep its size 0.2, so the third pass still removes
      // plates and only the bound of 0.2 / 0.1 + 1 ends the iteration.
      {"a plate that never shrinks", {1, 0.4f, 0.2f}, 0.1f, 3, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    platform::Ref<GameObject> root = scene.Root("Root", {0, 0, 0});
    scene.Plate(*root, {0, 0.5f, 0}, c.plate);
    Register(*root);
    Hit({-0.1f, 0.5f, 0}, c.voxel, 3);
    ASSERT_TRUE(scene.RunUntilIdle());
    EXPECT_EQ(log.Count("PlateIteration:"), c.passes);
    EXPECT_EQ(log.Count("Plate Iteration ended without skipping"), c.bounded ? 1 : 0);
    EXPECT_EQ(log.Count("Plate Iteration skipped"), c.bounded ? 0 : 1);
    // Losing the last plate makes the rebuild destroy the root, so an empty Ref stands for zero
    // plates.
    EXPECT_EQ(root ? StructureTestScene::PlateCount(*root) : 0, c.platesLeft);
    if (root) scene.World().Destroy(*root);
    scene.World().Step(1.0f / 60);
  }
}

TEST_F(DestructionDamageTest, AHitInTheMiddleOfAWallCutsAHoleAndTheRebuildShowsIt) {
  GameObject& wall = Register(scene.Wall("Wall", {0, 0, 0}, 4));
  Hit({-0.1f, 2, 0}, 0.1f, 0.3f);
  ASSERT_TRUE(scene.RunUntilIdle());
  const int plates = StructureTestScene::PlateCount(wall);
  EXPECT_GT(plates, 16);
  // A plate is drawn as one cube of 12 triangles, so 20 plates would need 240. A chunk left out of
  // the rebuild, or an old one kept, would break the equality.
  EXPECT_EQ(DestructionManager::FindStructure(wall)->meshFilter->mesh().TriangleCount(),
            static_cast<std::size_t>(plates) * 12);
  auto& physics = scene.World().GetSystem<platform::PhysicsWorld>();
  // The first ray goes through the hit point itself. The second crosses the wall 1.5 m lower and
  // 1.5 m aside, about 2.1 m away and far outside the radius of 0.3, where the collider must still
  // stand.
  EXPECT_FALSE(physics.Raycast({-5, 2, 0}, {1, 0, 0}, 10).has_value()) << "the hole still collides";
  EXPECT_TRUE(physics.Raycast({-5, 0.5f, 1.5f}, {1, 0, 0}, 10).has_value()) << "the wall beside it is gone";
  EXPECT_EQ(log.Count("Optimizing Wall"), 2);  // registration and the one rebuild
}

// The root's combined collider covers the full beam, so a sphere at its end touches it. Yet the
// point is 1.9 m from the plate's centre, more than the plate's size 1 plus the radius 0.3, and
// the plate stays whole.
TEST_F(DestructionDamageTest, ASphereThatReachesTheColliderButNoPlateOnlyDamagesDamagables) {
  GameObject& root = scene.Root("Beam", {0, 0, 0});
  scene.Plate(root, {0, 0.5f, 0}, {0.2f, 1, 4});  // size 1, four metres long
  Register(root);
  Damagable& target = Target({-0.3f, 0.5f, 1.9f});
  int hits = 0;
  target.onDamaged.Subscribe([&](const DamageData& d) {
    ++hits;
    EXPECT_FLOAT_EQ(d.force, 1);
    EXPECT_FLOAT_EQ(d.radius, 0.3f);
    EXPECT_EQ(d.ColliderTag, std::optional<std::string>(""));
  });
  Hit({-0.1f, 0.5f, 1.9f}, 0.1f, 0.3f);
  EXPECT_FALSE(DestructionManager::DestructionThreadBusy.Get());
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(StructureTestScene::PlateCount(root), 1);
  EXPECT_EQ(log.Count("StartingPlatIteration"), 0);
}

TEST_F(DestructionDamageTest, AreaDamageSkipsDamagablesThatOptOut) {
  struct Case {
    bool onlyDirect, ignore, byFire, fireCall;
    int hits;
  } cases[] = {{false, false, false, false, 1}, {true, false, false, false, 0}, {false, true, false, false, 0},
               {false, false, false, true, 0},  {false, false, true, true, 1}};
  for (const Case& c : cases) {
    Damagable& target = Target({20, 0, 0});
    target.OnlyDirectDamage = c.onlyDirect;
    target.IgnoreDestructionDamage = c.ignore;
    target.DamagedByFire = c.byFire;
    int hits = 0;
    target.onDamaged.Subscribe([&](const DamageData&) { ++hits; });
    Hit({20, 0, 0}, 0.4f, 1.25f, c.fireCall);
    EXPECT_EQ(hits, c.hits) << c.onlyDirect << c.ignore << c.byFire << c.fireCall;
    // The subscriber holds this case's counter by reference and the next target stands on the same
    // spot, so this one must be gone before the next hit.
    scene.World().Destroy(target.gameObject());
    scene.World().Step(1.0f / 60);
  }
}

TEST_F(DestructionDamageTest, FireOnlyTouchesFlammableStructures) {
  platform::Ref<GameObject> wood = Register(scene.Wall("Wood", {0, 0, 0}, 1, 0.4f, "Wood"));
  // The walls stand one metre apart and the radius is 1.25, so distance does not spare the other
  // two; their materials have to.
  GameObject& stone = Register(scene.Wall("Stone", {0, 0, 1}, 1, 0.4f, "Stone"));
  GameObject& unknown = Register(scene.Wall("Unknown", {0, 0, -1}, 1, 0.4f, "Glass"));
  manager->materials.pop_back();  // glass has no row any more
  // The single point is repeated as the first of the list, the same form Update uses for a run of
  // queued points. The voxel of 0.4 equals the plate size, so the wooden plate is removed without
  // a split.
  manager->DoDamage(StructureTestScene::At({-0.1f, 0.2f, 0}), 0.4f, 1.25f,
                    std::vector{StructureTestScene::At({-0.1f, 0.2f, 0}), StructureTestScene::At({-0.1f, 0.2f, 1}),
                                StructureTestScene::At({-0.1f, 0.2f, -1})},
                    true, false);
  ASSERT_TRUE(scene.RunUntilIdle());
  EXPECT_FALSE(wood) << "the wooden wall's one plate burnt, so the wall went";
  EXPECT_EQ(StructureTestScene::PlateCount(stone), 1);
  EXPECT_EQ(StructureTestScene::PlateCount(unknown), 1);
}

TEST_F(DestructionDamageTest, ACallWhileBusyDoesNothing) {
  platform::Ref<GameObject> a = Register(scene.Wall("A", {0, 0, 0}, 2));
  GameObject& b = Register(scene.Wall("B", {0, 0, 5}, 2));
  Damagable& target = Target({-0.5f, 0.5f, 5});
  int hits = 0;
  target.onDamaged.Subscribe([&](const DamageData&) { ++hits; });
  Hit({-0.1f, 1, 0}, 0.5f, 1);
  ASSERT_TRUE(DestructionManager::DestructionThreadBusy.Get());
  // Wall B and the target both lie well within this second sphere, so no hits and four whole
  // plates show that the call was dropped, not that it missed.
  Hit({-0.1f, 1, 5}, 0.5f, 1);
  ASSERT_TRUE(scene.RunUntilIdle());
  EXPECT_EQ(hits, 0);
  EXPECT_EQ(StructureTestScene::PlateCount(b), 4);
  EXPECT_FALSE(a) << "the first call removed the whole wall";
  EXPECT_EQ(log.Count("DoingDamage"), 1);
  EXPECT_EQ(scene.Audio().Plays().size(), 1u);  // the first call's break sound only
}

TEST_F(DestructionDamageTest, APlateDestroyedBetweenPassesIsSkippedAndTheRestGoOn) {
  GameObject& wall = Register(scene.Wall("Wall", {0, 0, 0}, 2));
  platform::Transform* first = wall.transform().GetChild(0);
  Hit({-0.1f, 1, 0}, 0.25f, 1);
  // The hit has already chosen its plates and holds them as Refs. Destroying one now leaves a
  // later pass with a plate that is gone, which must not stop the others.
  scene.World().Destroy(first->gameObject());
  ASSERT_TRUE(scene.RunUntilIdle());
  EXPECT_EQ(log.Count("Plate Iteration skipped"), 1);
  EXPECT_EQ(log.Count("Starting optimizing Wall"), 1);
}

TEST_F(DestructionDamageTest, TheBusyFlagDiesWithTheManager) {
  Register(scene.Wall("A", {0, 0, 0}, 2));
  Hit({-0.1f, 1, 0}, 0.5f, 1);
  ASSERT_TRUE(DestructionManager::DestructionThreadBusy.Get());
  scene.World().Destroy(manager->gameObject());
  scene.World().Step(1.0f / 60);
  // The flag is static per peer and outlives the manager. If it stayed set after its iteration was
  // gone, nothing would clear it and later damage calls would be dropped.
  EXPECT_FALSE(DestructionManager::DestructionThreadBusy.Get());
}

TEST_F(DestructionDamageTest, ADisabledManagerFinishesItsIterationAloneAndHitsWorkAfterReEnabling) {
  platform::Ref<GameObject> a = Register(scene.Wall("A", {0, 0, 0}, 2));
  GameObject& b = Register(scene.Wall("B", {0, 0, 5}, 2));
  Hit({-0.1f, 1, 0}, 0.5f, 1);
  manager->SetEnabled(false);
  EXPECT_TRUE(DestructionManager::DestructionThreadBusy.Get()) << "the iteration goes on";
  Hit({-0.1f, 1, 5}, 0.5f, 1);
  EXPECT_EQ(log.Count("StartingPlatIteration"), 1) << "one iteration at a time";
  ASSERT_TRUE(scene.RunUntilIdle());
  EXPECT_FALSE(a) << "the first iteration ran to its end";
  EXPECT_EQ(StructureTestScene::PlateCount(b), 4);
  manager->SetEnabled(true);
  // On the lower plate nearer A: it and its two neighbours are within reach, the far corner is not.
  Hit({-0.1f, 0.5f, 4.5f}, 1, 0.1f);
  ASSERT_TRUE(scene.RunUntilIdle());
  // A voxel of 1 removes whole plates. The two neighbours' centres are 1 m from the point and the
  // far corner's about 1.41 m, so three of the four go.
  EXPECT_EQ(StructureTestScene::PlateCount(b), 1);
}

TEST_F(DestructionDamageTest, TheBusyFlagGoesWhenTheManagersObjectIsDeactivated) {
  for (bool disabledFirst : {false, true}) {
    SCOPED_TRACE(disabledFirst ? "disabled, then deactivated" : "deactivated");
    platform::Ref<GameObject> wall = Register(scene.Wall("A", {0, 0, 0}, 2));
    Hit({-0.1f, 1, 0}, 0.5f, 1);
    ASSERT_TRUE(DestructionManager::DestructionThreadBusy.Get());
    // In the second case the component is already off when its object goes inactive, so the flag
    // has to fall with the object and not just with a change of the component's own state.
    if (disabledFirst) manager->SetEnabled(false);
    manager->gameObject().SetActive(false);
    EXPECT_FALSE(DestructionManager::DestructionThreadBusy.Get());
    manager->gameObject().SetActive(true);
    manager->SetEnabled(true);
    // The iteration was stopped before its end, so the wall still exists and must be cleared away
    // for the next case.
    scene.World().Destroy(*wall);
    scene.World().Step(1.0f / 60);
  }
}

TEST_F(DestructionDamageTest, AHitOnAnInactiveManagerIsDroppedWithAWarningAndLaterHitsWork) {
  GameObject& wall = Register(scene.Wall("A", {0, 0, 0}, 2));
  manager->gameObject().SetActive(false);
  Hit({-0.1f, 1, 0}, 0.5f, 1);
  // Had the flag been set here, no routine could run on the inactive object to clear it, and the
  // hit after reactivation would be dropped.
  EXPECT_FALSE(DestructionManager::DestructionThreadBusy.Get());
  EXPECT_EQ(log.Count("DoingDamage"), 0);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "destruction manager's object is inactive"), 1);
  manager->gameObject().SetActive(true);
  Hit({-0.1f, 1, 0}, 0.5f, 0.1f);
  ASSERT_TRUE(scene.RunUntilIdle());
  // All four plates split at their shared corner; the quarter of each at the corner went.
  EXPECT_EQ(StructureTestScene::PlateCount(wall), 4 * 3);
}

TEST_F(DestructionDamageTest, ARadiusOfZeroReachesThePlateItsPointLiesOn) {
  GameObject& wall = Register(scene.Wall("A", {0, 0, 0}, 2));
  Hit({-0.1f, 0.5f, -0.5f}, 0.25f, 0);
  ASSERT_TRUE(scene.RunUntilIdle());
  EXPECT_EQ(log.Count("StartingPlatIteration"), 1);
  // The plate under the point split in four and its quarters in four again; the four pieces
  // around the point went.
  EXPECT_EQ(StructureTestScene::PlateCount(wall), 3 + 16 - 4);
}

TEST_F(DestructionDamageTest, BadVoxelSizesRadiiAndPointsAreRefused) {
  Register(scene.Wall("A", {0, 0, 0}, 2));
  // NaN compares false with everything, so a plain test for zero or less would let it through; it
  // and infinity need a check of their own.
  for (float voxel : {0.0f, -0.1f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
    Hit({-0.1f, 1, 0}, voxel, 1);
    EXPECT_FALSE(DestructionManager::DestructionThreadBusy.Get()) << voxel;
  }
  EXPECT_EQ(log.Count("DoingDamage"), 0);
  EXPECT_GE(log.Count(platform::LogLevel::Warning, "voxel size"), 1);
  const float nan = std::nanf("");
  Hit({nan, 1, 0}, 0.1f, 1);
  Hit({-0.1f, 1, 0}, 0.1f, nan);
  Hit({-0.1f, 1, 0}, 0.1f, -1);
  EXPECT_FALSE(DestructionManager::DestructionThreadBusy.Get());
  EXPECT_EQ(log.Count("DoingDamage"), 0);
  EXPECT_GE(log.Count(platform::LogLevel::Warning, "radius or point"), 1);
}

TEST_F(DestructionDamageTest, PlatesOfAnUnregisteredStructureAreLeftAlone) {
  GameObject& root = scene.Root("Stray", {0, 0, 0});
  // Registration would give the root its collider. This one is put on by hand so that the sphere
  // finds the structure although the registry has no record of it.
  root.AddComponent<platform::BoxCollider>().size = {0.2f, 2, 2};
  scene.Plate(root, {0, 0, 0}, {0.2f, 1, 1});
  Hit({-0.1f, 0, 0}, 0.1f, 0.5f);
  EXPECT_TRUE(scene.RunUntilIdle());
  EXPECT_EQ(StructureTestScene::PlateCount(root), 1);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "not registered"), 1);
}

TEST_F(DestructionDamageTest, DebrisByQuality) {
  struct Case {
    int quality;
    int hq;
    int pooled;  // pooled copies taken so far: they are never handed back
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 2, 1}};
  GameObject& poolObject = scene.World().CreateGameObject("Pool");
  // The object is inactive while the effects are filled in, so the pool wakes with its list
  // complete.
  poolObject.SetActive(false);
  EffectPool& pool = poolObject.AddComponent<EffectPool>();
  pool.effects = {{"Effects/Debris"}};
  poolObject.SetActive(true);
  for (const Case& c : cases) {
    SettingsManager::DebrisQuality = c.quality;
    GameObject& root = scene.Root("Five", {0, 0, 0});
    for (int i = 0; i < 5; ++i) scene.Plate(root, {0, 0.1f, 0.2f * i}, {0.2f, 0.2f, 0.2f});
    Register(root);
    // The point is on the middle plate and the outer ones are 0.4 m from it, so all five are in
    // reach and the debris count depends on the quality alone.
    Hit({-0.1f, 0.1f, 0.4f}, 0.2f, 1);
    ASSERT_TRUE(scene.RunUntilIdle());
    EXPECT_EQ(scene.World().FindObjectsOfType<DebrisLifetime>().size(), static_cast<std::size_t>(c.hq)) << c.quality;
    int active = 0;
    for (const auto& copy : pool.pools.at(0).copies) active += copy->gameObject().ActiveSelf();
    EXPECT_EQ(active, c.pooled) << c.quality;
    scene.World().StepSeconds(3);  // high-quality debris removes itself
    EXPECT_TRUE(scene.World().FindObjectsOfType<DebrisLifetime>().empty());
  }
}

TEST_F(DestructionDamageTest, BreakSoundsNeedARadiusAboveATenthAndPlayEachClipOnce) {
  struct Case {
    float radius;
    std::size_t plays;
  } cases[] = {{0.1f, 0}, {0.11f, 1}};
  for (const Case& c : cases) {
    scene.Audio().ClearPlays();
    platform::Ref<GameObject> wall = Register(scene.Wall("Wall", {0, 0, 0}, 1, 0.2f));
    // The wall is one plate of 0.2 with the point on its face, so it is in reach at both radii and
    // the silence at 0.1 comes from the sound's own limit.
    Hit({-0.1f, 0.1f, 0}, 0.2f, c.radius);
    ASSERT_TRUE(scene.RunUntilIdle());
    EXPECT_EQ(scene.Audio().Plays().size(), c.plays) << c.radius;
    if (c.plays) {
      EXPECT_EQ(scene.Audio().Plays()[0].clip, "BrickBreak");
      EXPECT_FLOAT_EQ(scene.Audio().Plays()[0].params.volume, 0.4f);
    }
    if (wall) scene.World().Destroy(*wall);
    scene.World().Step(1.0f / 60);
  }
  // Two structures of one material with one clip: the second draw is the same clip and is skipped.
  scene.Audio().ClearPlays();
  Register(scene.Wall("Left", {0, 0, -0.2f}, 1, 0.2f));
  Register(scene.Wall("Right", {0, 0, 0.2f}, 1, 0.2f));
  Hit({-0.1f, 0.1f, 0}, 0.2f, 0.5f);
  ASSERT_TRUE(scene.RunUntilIdle());
  EXPECT_EQ(scene.Audio().Plays().size(), 1u);
}

}  // namespace
