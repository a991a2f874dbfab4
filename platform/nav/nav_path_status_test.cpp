/*
 * Pins down which status and return value an agent reports for reachable, blocked and unreachable
 * targets, both through SetDestination and through CalculatePath. The wall at z = 0 is longer than
 * the floor is wide and splits it into two halves with no way round.
 */
#include "platform/nav/nav_test_fixture.h"

namespace platform {
namespace {

class NavPathStatusTest : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    Floor({0, 0, 0}, 20, 20);
    Wall();
    Bake();
  }
};

struct StatusCase {
  const char* name;
  Vector3 target;
  bool resetAfter;
  NavPathStatus expected;
};

TEST_F(NavPathStatusTest, StatusThroughSetDestinationAndCalculatePath) {
  // The floor ends at x = 10, so the snap case aims 1 m past its edge. The ResetPath case uses a
  // blocked target, so Complete can only come from the reset.
  const StatusCase cases[] = {
      {"open floor", {6, 0, -6}, false, NavPathStatus::Complete},
      {"behind a closed wall", {0, 0, 6}, false, NavPathStatus::Partial},
      {"far off the mesh", {100, 0, 100}, false, NavPathStatus::Invalid},
      {"within the snap distance of the mesh", {11.0f, 0, -5}, false, NavPathStatus::Complete},
      {"after ResetPath", {0, 0, 6}, true, NavPathStatus::Complete},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    NavAgent& agent = Agent({0, 0, -5});
    ASSERT_TRUE(agent.IsOnNavMesh());
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete) << "a new agent";
    // A partial path still counts as accepted; only an invalid one returns false.
    EXPECT_EQ(agent.SetDestination(c.target), c.expected != NavPathStatus::Invalid);
    EXPECT_FALSE(agent.PathPending());
    if (c.resetAfter) agent.ResetPath();
    EXPECT_EQ(agent.PathStatus(), c.expected);

    NavPath path;
    EXPECT_EQ(agent.CalculatePath(c.target, path), c.expected != NavPathStatus::Invalid);
    // The reset case expects the agent's status, not that of the blocked path computed here.
    if (!c.resetAfter) {
      EXPECT_EQ(path.status, c.expected);
      EXPECT_EQ(path.corners.empty(), c.expected == NavPathStatus::Invalid);
    }
    world.DestroyImmediate(agent.gameObject());
  }
}

TEST_F(NavPathStatusTest, AReachablePointFarAcrossALevelIsNeverPartial) {
  source.pieces.clear();
  Floor({0, 0, 0}, 200, 200);
  // A maze of walls makes the search visit many polygons.
  for (int i = -8; i <= 8; ++i) source.AddBox({i * 10.0f + (i % 2 ? 15 : -15), 1.5f, i * 10.0f}, {170, 3, 0.5f});
  Bake();
  EXPECT_EQ(PathStatus({-95, 0, -95}, {95, 0, 95}), NavPathStatus::Complete);
}

}  // namespace
}  // namespace platform
