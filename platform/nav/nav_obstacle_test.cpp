/*
 * Checks that obstacles carve the mesh and that the mesh heals when they are disabled, moved or
 * destroyed. Each test starts from the baked corridor and mostly judges by the status of a path
 * from z = -6 to z = 6 past an obstacle at the origin: Partial means closed, Complete means open.
 */
#include "platform/nav/nav_obstacle.h"
#include "platform/nav/nav_test_fixture.h"

namespace platform {
namespace {

// A corridor 3 m wide along z, with nothing around it.
class NavObstacleTest : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    Floor({0, 0, 0}, 3, 20);
    Bake();
  }
  NavObstacle& Obstacle(Vector3 at, Vector3 size, float yaw = 0) {
    GameObject& o = world.CreateGameObject("Obstacle");
    o.transform().SetPosition(at);
    o.transform().SetEulerAngles({0, yaw, 0});
    NavObstacle& obstacle = o.AddComponent<NavObstacle>();
    obstacle.Size = size;
    return obstacle;
  }
};

struct CorridorCase {
  const char* name;
  Vector3 size;
  float yaw;
  Vector3 scale;
  NavPathStatus expected;
};

TEST_F(NavObstacleTest, AnObstacleClosesTheCorridorAndItsRemovalReopensIt) {
  // The corridor is 3 m wide, so what counts is the box's extent along x: 4 m closes it, 5 m at 30
  // degrees still spans about 4.3 m, 2.5 m turned by 90 degrees leaves only its 0.2 m depth in the
  // way, and 1 m scaled by 4 closes it again.
  const CorridorCase cases[] = {
      {"across", {4, 2, 0.5f}, 0, {1, 1, 1}, NavPathStatus::Partial},
      {"at a yaw of 30 degrees", {5, 2, 0.5f}, 30, {1, 1, 1}, NavPathStatus::Partial},
      {"turned along the corridor", {2.5f, 2, 0.2f}, 90, {1, 1, 1}, NavPathStatus::Complete},
      {"too short until scaled", {1, 2, 0.5f}, 0, {4, 1, 1}, NavPathStatus::Partial},
  };
  for (const CorridorCase& c : cases) {
    SCOPED_TRACE(c.name);
    NavObstacle& obstacle = Obstacle({0, 0, 0}, c.size, c.yaw);
    obstacle.transform().SetLocalScale(c.scale);
    EXPECT_EQ(PathStatus({0, 0, -6}, {0, 0, 6}), c.expected);
    world.Destroy(obstacle.gameObject());
    // The step lets the destruction take effect, and the path must be whole again before the next
    // case adds its own box.
    world.Step(kFrame);
    EXPECT_EQ(PathStatus({0, 0, -6}, {0, 0, 6}), NavPathStatus::Complete);
  }
}

TEST_F(NavObstacleTest, DisablingRemovesAndMovingFollows) {
  NavObstacle& obstacle = Obstacle({0, 0, 0}, {4, 2, 0.5f});
  ASSERT_EQ(PathStatus({0, 0, -6}, {0, 0, 6}), NavPathStatus::Partial);
  obstacle.SetEnabled(false);
  EXPECT_EQ(PathStatus({0, 0, -6}, {0, 0, 6}), NavPathStatus::Complete);
  obstacle.SetEnabled(true);
  EXPECT_EQ(PathStatus({0, 0, -6}, {0, 0, 6}), NavPathStatus::Partial);
  // At z = 8 the box still blocks the corridor, but beyond the end of the path at z = 6.
  obstacle.transform().SetPosition({0, 0, 8});
  EXPECT_EQ(PathStatus({0, 0, -6}, {0, 0, 6}), NavPathStatus::Complete);
}

TEST_F(NavObstacleTest, ThreeHundredObstaclesAddedInOneFrameAreAllCarved) {
  // The corridor piece goes first, and the existing surface is built again to select the large
  // floor in its place.
  source.pieces.clear();
  Floor({0, 0, 0}, 64, 64);
  world.FindObjectOfType<NavSurface>()->Build();
  std::vector<Vector3> places;
  // Twenty columns 3 m apart and fifteen rows 3.7 m apart, so x runs from -30 to 27 and z from -28
  // to 23.8.
  for (int i = 0; i < 300; ++i) places.emplace_back(-30 + (i % 20) * 3.0f, 0, -28 + (i / 20) * 3.7f);
  for (Vector3 p : places) Obstacle(p, {0.5f, 2, 0.5f});
  world.StepFrames(10, kFrame);
  EXPECT_EQ(nav.PendingObstacleRequests(), 0);
  int carved = 0;
  // The query box may catch a polygon whose bounds reach in while its nearest point stays outside.
  for (Vector3 p : places) {
    const std::optional<Vector3> near = Ground(p, 0.3f);
    // Height is dropped from the comparison; no ground, or ground at least 0.5 m away, counts as
    // carved.
    carved += near && Distance(Vector3(near->x, 0, near->z), p) < 0.5f ? 0 : 1;
  }
  EXPECT_EQ(carved, 300);
  EXPECT_TRUE(Ground({-30 + 1.5f, 0, -28 + 1.85f}, 0.1f)) << "between the boxes the floor stays";
}

TEST_F(NavObstacleTest, AnAgentKeepsWalkingWhileItsTileRebuilds) {
  NavAgent& agent = Agent({0, 0, -8});
  const Vector3 goal{0, 0, 8};
  ASSERT_TRUE(agent.SetDestination(goal));
  world.StepSeconds(1.0f, kFrame);
  // The box covers x from 1.05 to 1.35, beside the agent's straight line at x = 0, so its tile
  // changes while the way stays open.
  NavObstacle& obstacle = Obstacle({1.2f, 0, 4}, {0.3f, 2, 0.3f});
  const Vector3 before = agent.transform().Position();
  world.Step(kFrame);
  // More than 0.03 m in one frame of 1/60 s means over 1.8 m/s, so the agent has not paused.
  EXPECT_GT(Distance(before, agent.transform().Position()), 0.03f);
  world.Destroy(obstacle.gameObject());
  world.StepSeconds(8.0f, kFrame);
  EXPECT_LT(Distance(agent.transform().Position() * Vector3(1, 0, 1), goal), 0.05f);
  EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
}

}  // namespace
}  // namespace platform
