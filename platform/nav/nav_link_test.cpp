/*
 * Checks links over a wall that splits the baked floor, mostly by asking whether a path from one
 * side to the other is Complete or only Partial. A link is changed through its fields or transform
 * and then UpdateLink; enabling, disabling and destroying need no such call. Other tests count
 * remade tiles through the revision, compare path costs and follow an agent across.
 */
#include "platform/nav/nav_link.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/nav/nav_test_fixture.h"

namespace platform {
namespace {

class NavLinkTest : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    Floor({0, 0, 0}, 20, 20);
    Wall();
    Bake();
  }
  NavLink& Link() {
    GameObject& o = world.CreateGameObject("Link");
    o.transform().SetPosition({2, 0, 0});
    NavLink& link = o.AddComponent<NavLink>();
    // With the object at x = 2, the link runs along z from -2 to 2, from one side of the wall to
    // the other.
    link.StartPoint = {0, 0, -2};
    link.EndPoint = {0, 0, 2};
    return link;
  }
};

TEST_F(NavLinkTest, ALinkAcrossAWallCompletesThePathUntilItIsDestroyed) {
  ASSERT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Partial);
  NavLink& link = Link();
  EXPECT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Complete);
  EXPECT_EQ(PathStatus({0, 0, 5}, {0, 0, -5}), NavPathStatus::Complete) << "both ways";

  link.Bidirectional = false;
  link.UpdateLink();
  EXPECT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Complete);
  EXPECT_EQ(PathStatus({0, 0, 5}, {0, 0, -5}), NavPathStatus::Partial) << "one way only";

  link.SetEnabled(false);
  EXPECT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Partial);
  link.SetEnabled(true);
  EXPECT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Complete);

  world.Destroy(link.gameObject());
  world.Step(kFrame);
  EXPECT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Partial);
}

TEST_F(NavLinkTest, MovedPointsApplyOnUpdateLink) {
  NavLink& link = Link();
  // Beyond the floor, so neither end has a polygon to join.
  link.transform().SetPosition({30, 0, 0});
  link.UpdateLink();
  EXPECT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Partial);
  link.transform().SetPosition({-4, 0, 0});
  link.UpdateLink();
  EXPECT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Complete);
}

TEST_F(NavLinkTest, AChangedLinkRemakesOnlyTheTileItStartsIn) {
  NavLink& east = Link();
  NavLink& west = Link();
  west.transform().SetPosition({-6, 0, 0});
  // Both new links go in before the count is read, so only later changes show in it.
  nav.Flush();
  const std::uint64_t before = nav.Revision();
  // Half a metre is small against a tile of 48 * 0.17 = 8.16 m, so a single tile is expected to
  // change.
  east.transform().SetPosition({2.5f, 0, 0});
  east.UpdateLink();
  nav.Flush();
  EXPECT_EQ(nav.Revision(), before + 1) << "the west link's tile stays as it was";
  nav.Flush();
  EXPECT_EQ(nav.Revision(), before + 1) << "nothing changed";
  world.Destroy(west.gameObject());
  world.Step(kFrame);
  nav.Flush();
  EXPECT_EQ(nav.Revision(), before + 2) << "the removed link's tile";
  EXPECT_EQ(PathStatus({0, 0, -5}, {0, 0, 5}), NavPathStatus::Complete) << "the east link still stands";
}

TEST_F(NavLinkTest, TheCostModifierDecidesBetweenTheLinkAndTheWayAround) {
  // The wall is the last piece added in SetUp. The new one spans x from -10 to 6, leaving the
  // floor open east of that.
  source.pieces.back() = NavTestSource().AddBox({-2, 1.5f, 0}, {16, 3, 0.5f});  // a gap at the east end
  world.FindObjectOfType<NavSurface>()->Build();
  NavLink& link = Link();
  link.transform().SetPosition({-6, 0, 0});
  link.UpdateLink();
  for (float cost : {1.0f, 100.0f}) {
    // The link is 4 m long. At cost 1 crossing it is shortest; at 100 it counts as 400 m, against
    // a way around of roughly 26 m.
    link.CostModifier = cost;
    link.UpdateLink();
    NavPath path;
    ASSERT_EQ(nav.FindPath({-6, 0, -5}, {-6, 0, 5}, path), NavPathStatus::Complete);
    float east = -100;
    for (Vector3 c : path.corners) east = std::max(east, c.x);
    if (cost == 1) {
      EXPECT_LT(east, -5) << "over the link";
    } else {
      EXPECT_GT(east, 5) << "around through the gap";
    }
  }
}

TEST_F(NavLinkTest, ALinkAndAnObstacleChangedInOneFlushBothApply) {
  NavLink& link = Link();
  GameObject& o = world.CreateGameObject("Obstacle");
  o.transform().SetPosition({0, 0, -8});
  o.AddComponent<NavObstacle>().Size = {30, 2, 0.5f};
  ASSERT_EQ(PathStatus({-6, 0, -6}, {-6, 0, -2}), NavPathStatus::Complete);

  link.transform().SetPosition({-3, 0, 0});
  link.UpdateLink();
  o.transform().SetPosition({0, 0, -4});
  // This query is the first since both changes. It starts between the moved box and the wall, so
  // the link has to complete it.
  EXPECT_EQ(PathStatus({-3, 0, -2.5f}, {-3, 0, 6}), NavPathStatus::Complete);
  EXPECT_EQ(PathStatus({-6, 0, -6}, {-6, 0, -2}), NavPathStatus::Partial) << "the moved box closes the way";
}

TEST_F(NavLinkTest, AnAgentCrossesInALineAtTheSpeedReadEachFrame) {
  Link();
  NavAgent& agent = Agent({2, 0, -6});
  agent.Speed = 3;
  const Vector3 goal{2, 0, 6};
  ASSERT_TRUE(agent.SetDestination(goal));
  ASSERT_EQ(agent.PathStatus(), NavPathStatus::Complete);

  int framesOnLink = 0;
  bool slowed = false;
  for (int i = 0; i < 60 * 10 && Distance(agent.transform().Position() * Vector3(1, 0, 1), goal) > 0.05f; ++i) {
    const Vector3 before = agent.transform().Position();
    world.Step(kFrame);
    // The landing frame is skipped as well: its step is cut short at the link's end.
    if (!agent.IsOnOffMeshLink()) continue;
    ++framesOnLink;
    const Vector3 after = agent.transform().Position();
    EXPECT_NEAR(after.x, 2, 0.3f) << "on the link's line";
    // Speed drops after the third frame, so the fourth is the first at 1 m/s and measuring starts
    // at the fifth. The frame that enters the link has no step and could not be measured either.
    if (framesOnLink == 3 && !slowed) {
      agent.Speed = 1;
      slowed = true;
    } else if (framesOnLink > 4) {
      EXPECT_NEAR(Distance(before, after), agent.Speed * kFrame, 1e-3f);
    }
  }
  EXPECT_GT(framesOnLink, 4);
  EXPECT_TRUE(slowed);
  EXPECT_FALSE(agent.IsOnOffMeshLink());
  EXPECT_LT(Distance(agent.transform().Position() * Vector3(1, 0, 1), goal), 0.05f);
}

}  // namespace
}  // namespace platform
