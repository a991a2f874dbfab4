// AI walls on a headless host: segment points, the blocked test, rescans with their links, and the
// breach search over walls built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "apps/rubble/game_types.h"
#include "modes/ai_test_world.h"
#include "modes/ai_wall.h"
#include "platform/base/log.h"
#include "platform/nav/nav_link.h"
#include "platform/object/content.h"
#include "platform/physics/rigidbody.h"

namespace {

using platform::Vector3;

// Gives each test a host world of its own. Tests step two frames after making a wall or asking for
// a rescan, which covers both the wall's start and the physics step its scan waits for.
class AiWallTest : public ::testing::Test {
 protected:
  // A 2 m high wall marker from "Ai/AiWall" along +X, starting at `start` on the floor, facing +Z.
  AiWall& Wall(Vector3 start, float length) {
    platform::GameObject* made = platform::Content::Instantiate("Ai/AiWall");
    // The marker is placed by its centre, hence half the length along X and 1 m up for a height of
    // 2 m.
    made->transform().SetPosition(start + Vector3(length / 2, 1, 0));
    made->transform().SetLocalScale({length, 2, 0.4f});
    return *made->GetComponent<AiWall>();
  }
  // Standing matter over the whole wall, tagged as a structure.
  platform::GameObject& Structure(Vector3 start, float length, const char* tag = "QuadTreeParent") {
    // The extra 0.1 m lets the box stand out 0.05 m past each end, so the first and last segments
    // are covered too.
    platform::GameObject& box = scene.Block("Structure", start + Vector3(length / 2, 1, 0), {length + 0.1f, 2, 0.4f});
    box.SetTag(tag);
    return box;
  }
  static int Links(platform::World& world) {
    int count = 0;
    for (platform::NavLink* link : world.FindObjectsOfType<platform::NavLink>()) {
      // A link already marked for destruction may still be found, so it is left out of the count.
      count += !link->gameObject().IsBeingDestroyed();
    }
    return count;
  }

  AiTestWorld scene;
};

TEST_F(AiWallTest, SegmentPointsFollowTheSpacingAlongTheLine) {
  struct Case {
    float length, spacing;
    std::size_t points;
    bool warns;
  };
  // A line of no length gives no points and no warning, since its spacing is valid; a spacing of
  // zero, below zero or NaN gives none and warns.
  const Case cases[] = {
      {3, 0.6f, 5, false},
      {2, 0.6f, 4, false},
      {6, 0.6f, 11, false},  // ten additions of 0.6 come to 5.9999995
      {0, 0.6f, 0, false},
      {3, 0, 0, true},
      {3, -1, 0, true},
      {3, std::numeric_limits<float>::quiet_NaN(), 0, true},
  };
  AiWall& wall = Wall({0, 0, 20}, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " m at " << c.spacing);
    platform::LogCapture log;
    // Setting both ends directly lets one wall serve every case, whatever length it was made with.
    wall.EndOne->SetPosition({0, 0, 20});
    wall.EndTwo->SetPosition({c.length, 0, 20});
    wall.SegmentSpacing = c.spacing;
    const std::vector<Vector3> points = wall.GetHolePositions();
    ASSERT_EQ(points.size(), c.points);
    // The cases with more than one point all use a spacing of 0.6, so the expected gap can be
    // fixed.
    if (points.size() > 1) {
      EXPECT_NEAR(points[1].x - points[0].x, 0.6f, 1e-5f);
    }
    EXPECT_EQ(log.Has("segment spacing"), c.warns);
  }
}

TEST_F(AiWallTest, OnlyStructuresAndBreakablePropsBlockASegment) {
  AiWall& wall = Wall({0, 0, 20}, 1);
  // The tested point lies 10 m from the wall's own line; the wall only lends its segment width and
  // height.
  const Vector3 at{10, 0, 10};
  struct Case {
    const char* name;
    Vector3 centre, size;
    const char* tag;
    bool loose, blocked;
  };
  // The capsule reaches from 0.25 to 1.665 m. The low box ends at 0.2 m and the high one starts at
  // 1.7 m, so both miss it despite their tag.
  const Case cases[] = {
      {"a structure", {10, 1, 10}, {1, 2, 0.4f}, "QuadTreeParent", false, true},
      {"a breakable prop", {10, 0.5f, 10}, {0.5f, 1, 0.5f}, "PropBreakable", false, true},
      {"a loose box", {10, 0.5f, 10}, {0.5f, 1, 0.5f}, "Untagged", true, false},
      {"a structure only below 0.25 m", {10, 0.1f, 10}, {1, 0.2f, 1}, "QuadTreeParent", false, false},
      {"a structure only above 1.665 m", {10, 2.2f, 10}, {1, 1, 1}, "QuadTreeParent", false, false},
  };
  EXPECT_FALSE(wall.HoleBlocked(at, wall.SegmentHeight)) << "the ground alone";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::GameObject& box = scene.Block("Matter", c.centre, c.size);
    box.SetTag(c.tag);
    if (c.loose) box.AddComponent<platform::Rigidbody>().isKinematic = true;
    // The frame lets physics take in the new box; the one after the destruction clears it, so that
    // it can't block the next case at the same point.
    scene.Frames(1);
    EXPECT_EQ(wall.HoleBlocked(at, wall.SegmentHeight), c.blocked);
    scene.World().Destroy(box);
    scene.Frames(1);
  }
  // The avatar is centred on the point and the soldier, 0.35 m in radius, stands 0.3 m off it, so
  // both overlap the capsule; neither carries a blocking tag.
  scene.PlayerTarget(at);
  scene.Soldier(at + Vector3(0.3f, 0, 0));
  scene.Frames(2);
  EXPECT_FALSE(wall.HoleBlocked(at, wall.SegmentHeight)) << "a player and an agent";
}

TEST_F(AiWallTest, ARescanWaitsForTheStepAndKeepsOneLinkPerOpenSegment) {
  // The structure is there before the wall starts, so the first scan finds all four segments of
  // the 2 m line blocked and makes no links.
  platform::GameObject& block = Structure({0, 0, 0}, 2);
  AiWall& wall = Wall({0, 0, 0}, 2);
  scene.Frames(2);
  EXPECT_EQ(wall.BlockedPositions.size(), 4u);
  EXPECT_EQ(Links(scene.World()), 0);

  scene.World().Destroy(block);
  scene.Frames(1);
  AiWall::UpdateWallsAtPoints();
  // The list held four points a moment ago. It is empty here because the request clears it, not
  // because a scan has run; the check after the frames covers the scan itself.
  EXPECT_TRUE(wall.BlockedPositions.empty()) << "nothing blocked before the next step";
  scene.Frames(2);
  EXPECT_TRUE(wall.BlockedPositions.empty());
  EXPECT_EQ(Links(scene.World()), 4);
  EXPECT_EQ(wall.WallHoles.size(), 4u);
  for (const auto& [key, link] : wall.WallHoles) {
    ASSERT_TRUE(link);
    EXPECT_FLOAT_EQ(link->GetComponent<platform::NavLink>()->Width, wall.SegmentWidth);
  }
  // Nothing has changed since the last scan, so each point must be found in WallHoles instead of
  // getting a second link.
  AiWall::UpdateWallsAtPoints();
  scene.Frames(2);
  EXPECT_EQ(Links(scene.World()), 4) << "still one link per segment";

  // Closing the wall again has to remove both the link objects and their entries, or a later
  // opening would be taken for one already linked.
  Structure({0, 0, 0}, 2);
  AiWall::UpdateWallsAtPoints();
  scene.Frames(2);
  EXPECT_EQ(wall.BlockedPositions.size(), 4u);
  EXPECT_EQ(Links(scene.World()), 0);
  EXPECT_TRUE(wall.WallHoles.empty());
}

TEST_F(AiWallTest, AChangeRescansOnlyTheWallsItReaches) {
  platform::GameObject& nearBlock = Structure({0, 0, 0}, 2);
  platform::GameObject& farBlock = Structure({20, 0, 0}, 2);
  AiWall& nearWall = Wall({0, 0, 0}, 2);
  AiWall& farWall = Wall({20, 0, 0}, 2);
  scene.Frames(2);
  scene.World().Destroy(nearBlock);
  // Both walls lose their matter, so the far one would open too if it were rescanned; only the
  // bounds given below keep it as it was.
  scene.World().Destroy(farBlock);
  scene.Frames(1);
  // The box spans x from -0.05 to 2.05, while the far wall's reach begins at 19.775, its end at 20
  // less the 0.225 m radius.
  AiWall::UpdateWallsAtPoints(platform::Bounds{{1, 1, 0}, {2.1f, 2, 0.4f}});
  scene.Frames(2);
  EXPECT_EQ(nearWall.WallHoles.size(), 4u);
  EXPECT_TRUE(farWall.WallHoles.empty()) << "a wall out of reach keeps what it found";
  EXPECT_EQ(farWall.BlockedPositions.size(), 4u);
  // It ends at x 19.05, still short of 19.775.
  AiWall::UpdateWallsAtPoints(platform::Bounds{{19, 1, 0}, {0.1f, 0.1f, 0.1f}});
  scene.Frames(2);
  EXPECT_EQ(farWall.WallHoles.size(), 0u) << "the wall's ends lie beyond this box";
  // This box is off the line, 1.45 to 1.55 m up and 0.15 to 0.25 m to the side, but within the
  // reach of 1.69 m up and 0.225 m sideways.
  AiWall::UpdateWallsAtPoints(platform::Bounds{{21, 1.5f, 0.2f}, {0.1f, 0.1f, 0.1f}});
  scene.Frames(2);
  EXPECT_EQ(farWall.WallHoles.size(), 4u) << "inside the reach of its segment tests";
}

TEST_F(AiWallTest, ABreachSearchNeedsAnAgentAndABlockedSegment) {
  platform::LogCapture log;
  // The missing agent is reported before any wall is looked at, so this needs no scene content.
  EXPECT_FALSE(AiWall::GetBreachingPointFromOutside({0, 0, 0}, {0, 0, 0}, nullptr).first);
  EXPECT_TRUE(log.Has("NavMeshAgent is null"));
  AiBase& ai = scene.Soldier({5, 0, -5});
  // With no structure on it the wall has only open segments, so the search has no candidate to
  // test.
  Wall({0, 0, 0}, 2);
  scene.Frames(2);
  EXPECT_FALSE(AiWall::GetBreachingPointFromOutside(ai.transform().Position(), {0, 0, 5}, ai.nma.Get()).first);
  EXPECT_TRUE(log.Has("Not found breaching point!"));
}

TEST_F(AiWallTest, TheStandPointIsOnTheAgentsSideLeaningToTheBack) {
  // Half a metre is shorter than one spacing, so the wall has a single segment at x 0 and the
  // random draw has one choice.
  Structure({0, 0, 0}, 0.5f);
  Wall({0, 0, 0}, 0.5f);
  struct Case {
    float z;
    float standZ;
  };
  // The tie is at z = 0.25: 1 m to the back stand point against 1.5 m to the front one.
  const Case cases[] = {{0.2f, -1}, {0.3f, 1}, {-6, -1}, {6, 1}};
  // At z 0.2 the agent is 1.2 m from the back point and 1.3 m from the front one; at 0.3 the two
  // swap. The 6 m it stands to the side adds the same to both distances.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "agent at z " << c.z);
    AiBase& ai = scene.Soldier({6, 0, c.z});
    scene.Frames(2);
    const AiWall::BreachPoint breach =
        AiWall::GetBreachingPointFromOutside(ai.transform().Position(), {0, 0, 0}, ai.nma.Get());
    ASSERT_TRUE(breach.first);
    EXPECT_NEAR(breach.first->z, c.standZ, 1e-5f);
    EXPECT_NEAR(breach.first->x, 0, 1e-5f);
    EXPECT_NEAR(breach.second.y, 1, 1e-5f) << "the charge 1 m up the blocked point";
    scene.World().Destroy(ai.gameObject());
    scene.Frames(1);
  }
}

TEST_F(AiWallTest, AnAgentOffTheMeshOrWithOnlyAPartialPathGetsNothing) {
  // The island's top is at y 0, but it is cut off from the ground the soldier stands on, so a path
  // to the wall there can't be complete.
  scene.Block("Island", {100, -0.5f, 0}, {10, 1, 10});
  Structure({100, 0, 0}, 2);
  Wall({100, 0, 0}, 2);
  // The world built its mesh on construction, before the island existed.
  scene.World().FindObjectOfType<platform::NavSurface>()->Build();
  AiBase& ai = scene.Soldier({0, 0, 0});
  AiBase& away = scene.Soldier({300, 0, 0});
  scene.Frames(2);
  ASSERT_TRUE(ai.nma->IsOnNavMesh());
  ASSERT_FALSE(away.nma->IsOnNavMesh());
  platform::LogCapture log;
  EXPECT_FALSE(AiWall::GetBreachingPointFromOutside(ai.transform().Position(), {100, 0, 0}, ai.nma.Get()).first);
  EXPECT_FALSE(AiWall::GetBreachingPointFromOutside({300, 0, 0}, {100, 0, 0}, away.nma.Get()).first);
  // The first search fails on the path and the second on the agent being off the mesh, yet both
  // end in the same message.
  EXPECT_EQ(log.Count("Not found breaching point!"), 2);
}

TEST_F(AiWallTest, TheBreachIsDrawnFromTheTenCandidatesNearestTheGoal) {
  // A fixed seed makes the draws below repeat from run to run.
  scene.World().GetRandom().Seed(7);
  struct Case {
    float length;
    std::size_t candidates, drawn;
  };
  // At 0.6 m apart, 1.7 m holds 3 points and 11.9 m holds 20, one case below the limit of ten and
  // one above it.
  const Case cases[] = {{1.7f, 3, 3}, {11.9f, 20, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.candidates << " candidates");
    platform::GameObject& block = Structure({-20, 0, 0}, c.length);
    AiWall& wall = Wall({-20, 0, 0}, c.length);
    AiBase& ai = scene.Soldier({-10, 0, -6});
    scene.Frames(2);
    ASSERT_EQ(wall.BlockedPositions.size(), c.candidates);
    std::set<float> drawn;
    // The chance that 200 even draws from ten miss a given one is 0.9 to the power 200, less than
    // one in a billion.
    for (int i = 0; i < 200; ++i) {
      const AiWall::BreachPoint breach =
          AiWall::GetBreachingPointFromOutside(ai.transform().Position(), {0, 0, -1}, ai.nma.Get());
      ASSERT_TRUE(breach.first);
      drawn.insert(breach.first->x);
    }
    // Each segment has its own x, so the distinct values count the candidates drawn. With 20
    // candidates none may lie below -20 + 0.6 * 10 = -14.
    EXPECT_EQ(drawn.size(), c.drawn);
    // The nearest to the goal lie at the wall's +X end.
    EXPECT_GE(*drawn.begin(), -20 + 0.6f * static_cast<float>(c.candidates - c.drawn) - 1e-4f);
    scene.World().Destroy(block);
    // The search covers every registered wall, so one left standing would add its candidates to
    // the next case.
    scene.World().Destroy(wall.gameObject());
    scene.World().Destroy(ai.gameObject());
    scene.Frames(1);
  }
}

// Loads scenes into worlds of its own, so it needs the types registered first and doesn't use the
// fixture.
TEST(AiWallContent, EverySegmentOfTheSiegeDefencesStartsBlocked) {
  RegisterAllTypesOnce();
  for (const char* scene : {"SiegeTest", "Outpost", "Farmstead", "Depot", "Citadel"}) {
    SCOPED_TRACE(scene);
    platform::World world(scene);
    platform::World::Scope scope(world);
    // The mode is set on the class and not on the loaded world, so each pass sets it before
    // loading and changes it back at its end.
    GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Siege;
    platform::Content::InstallSceneLoader();
    world.LoadScene(scene);
    // Enough frames for the walls to start and for their delayed first scans to run.
    world.StepFrames(3);
    const std::vector<AiWall*> walls = world.FindObjectsOfType<AiWall>();
    EXPECT_GE(walls.size(), 4u);
    for (const AiWall* wall : walls) {
      SCOPED_TRACE(wall->gameObject().Name());
      // Without this check a wall with no segments would pass the next one as 0 equal to 0.
      EXPECT_FALSE(wall->GetHolePositions().empty());
      EXPECT_EQ(wall->BlockedPositions.size(), wall->GetHolePositions().size());
      EXPECT_TRUE(wall->WallHoles.empty());
    }
    GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Demolition;
  }
}

}  // namespace
