/*
 * Steps a world with an agent on a baked flat floor and checks what a caller sees: whether it is
 * on the mesh, its path status, speed, heading and place. The tests cover warping, arrival,
 * acceleration and turning, a moving target, and rebuilding the mesh under the agent.
 */
#include "platform/nav/nav_test_fixture.h"

namespace platform {
namespace {

class NavAgentTest : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    Floor({0, 0, 0}, 30, 30);
    Bake();
  }
  // Height is left out because the baked surface may lie a little off the floor's own.
  float FlatDistance(Vector3 a, Vector3 b) { return Distance(Vector3(a.x, 0, a.z), Vector3(b.x, 0, b.z)); }
};

TEST_F(NavAgentTest, WarpOntoAndOffTheMesh) {
  NavAgent& agent = Agent({0, 0, 0});
  EXPECT_TRUE(agent.IsOnNavMesh());
  EXPECT_TRUE(agent.Warp({5, 1.5f, 5}));
  EXPECT_TRUE(agent.IsOnNavMesh());
  EXPECT_NEAR(agent.transform().Position().y, 0, 0.2f) << "stands on the surface";

  // Gives the agent a path, so that the failed warp has one to drop.
  agent.SetDestination({-5, 0, -5});
  EXPECT_FALSE(agent.Warp({100, 0, 100}));
  EXPECT_FALSE(agent.IsOnNavMesh());
  EXPECT_FALSE(agent.HasPath());
  EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
  EXPECT_FALSE(agent.SetDestination({0, 0, 0}));
  EXPECT_EQ(agent.PathStatus(), NavPathStatus::Invalid);
  world.StepFrames(10, kFrame);
  EXPECT_EQ(agent.transform().Position(), Vector3(100, 0, 100)) << "an agent off the mesh does not move";

  EXPECT_TRUE(agent.Warp({1, 0, 1}));
  EXPECT_TRUE(agent.IsOnNavMesh());
}

TEST_F(NavAgentTest, ArrivesWithinTheStoppingDistanceAndComesToRest) {
  for (float stopping : {0.0f, 1.5f}) {
    SCOPED_TRACE(stopping);
    NavAgent& agent = Agent({-8, 0, -8});
    agent.StoppingDistance = stopping;
    const Vector3 goal{8, 0, 6};
    ASSERT_TRUE(agent.SetDestination(goal));
    // The way is about 21 m, some 6 to 7 seconds at 3.5 m/s, so the limit of 15 seconds at 60
    // frames each ends the loop only if the agent fails to settle.
    for (int i = 0; i < 60 * 15 && (FlatDistance(agent.transform().Position(), goal) > stopping + 0.05f ||
                                    Magnitude(agent.Velocity()) > 0);
         ++i) {
      world.Step(kFrame);
    }
    const float left = FlatDistance(agent.transform().Position(), goal);
    EXPECT_LE(left, stopping + 0.05f);
    EXPECT_GE(left, stopping - 0.1f);
    EXPECT_EQ(Magnitude(agent.Velocity()), 0.0f);
    EXPECT_NEAR(agent.transform().Position().y, 0, 0.2f);
    world.DestroyImmediate(agent.gameObject());
  }
}

TEST_F(NavAgentTest, AcceleratesToItsSpeedAndTurnsAtItsAngularSpeed) {
  NavAgent& agent = Agent({-10, 0, 0});
  agent.Speed = 4;
  agent.Acceleration = 2;
  agent.AngularSpeed = 90;
  ASSERT_TRUE(agent.SetDestination({12, 0, 0}));
  world.StepSeconds(0.5f, kFrame);
  EXPECT_NEAR(Magnitude(agent.Velocity()), 1.0f, 0.1f);
  EXPECT_NEAR(agent.transform().EulerAngles().y, 45.0f, 3.0f) << "from forward toward +x at 90 degrees a second";
  // Three seconds at an acceleration of 2 would give 6 m/s, so Speed caps it at 4. The goal is
  // still some 14 m off, well beyond the 4 m needed to brake.
  world.StepSeconds(2.5f, kFrame);
  EXPECT_NEAR(Magnitude(agent.Velocity()), 4.0f, 0.05f);
  EXPECT_NEAR(agent.transform().EulerAngles().y, 90.0f, 1.0f);

  agent.Speed = 1;
  world.StepSeconds(1.0f, kFrame);
  EXPECT_NEAR(Magnitude(agent.Velocity()), 2.0f, 0.1f) << "slows at its acceleration";
}

TEST_F(NavAgentTest, FollowsATargetMovedEveryFrame) {
  NavAgent& agent = Agent({-10, 0, -10});
  agent.Speed = 4;
  for (int i = 0; i < 60 * 8; ++i) {
    const float t = i * kFrame;
    agent.SetDestination({-5 + t, 0, 5 - t * 0.5f});
    world.Step(kFrame);
  }
  // The last destination was set for one frame before this time; the half metre allows for that
  // and for the agent's lag.
  const float t = 60 * 8 * kFrame;
  EXPECT_LT(FlatDistance(agent.transform().Position(), {-5 + t, 0, 5 - t * 0.5f}), 0.5f);
}

TEST_F(NavAgentTest, RebindsAfterARebuildOrGoesOffTheMesh) {
  NavAgent& agent = Agent({5, 0, 5});
  ASSERT_TRUE(agent.IsOnNavMesh());
  NavSurface& surface = *world.FindObjectOfType<NavSurface>();
  surface.Build();
  world.Step(kFrame);
  EXPECT_TRUE(agent.IsOnNavMesh());
  EXPECT_TRUE(agent.SetDestination({-5, 0, -5}));

  // With no geometry the new mesh is empty. The path set just above gives the HasPath check
  // something to see dropped.
  source.pieces.clear();
  surface.Build();
  world.Step(kFrame);
  EXPECT_FALSE(agent.IsOnNavMesh());
  EXPECT_FALSE(agent.HasPath());
}

}  // namespace
}  // namespace platform
