// A body that asks for interpolation is shown between its last two physics steps, so what rides on
// it (the player's camera) moves evenly at any frame rate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpeed = 3;

// Turns its object every frame, as the camera look turns the player's body.
struct Turner : Behaviour {
  float yaw = 0;
  void Update() override {
    yaw += 1;
    transform().SetRotation(Euler(0, yaw, 0));
  }
};

class RigidbodyInterpolationTest : public ::testing::Test {
 protected:
  Rigidbody& Body(const char* name, RigidbodyInterpolation interpolation) {
    GameObject& o = world.CreateGameObject(name);
    o.AddComponent<BoxCollider>();
    Rigidbody& body = o.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.constraints = kFreezeRotation;
    body.interpolation = interpolation;
    return body;
  }
  // The x of the body's transform after each of `frames` frames, its velocity kept along +x.
  std::vector<float> Run(Rigidbody& body, int frames) {
    std::vector<float> xs;
    for (int i = 0; i < frames; ++i) {
      body.SetVelocity({kSpeed, 0, 0});
      world.Step(kFrame);
      xs.push_back(body.transform().Position().x);
    }
    return xs;
  }

  World world{"interpolation"};
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
};

TEST_F(RigidbodyInterpolationTest, TheShownPoseMovesEvenlyOneStepBehindTheSimulation) {
  Rigidbody& smooth = Body("smooth", RigidbodyInterpolation::Interpolate);
  const std::vector<float> xs = Run(smooth, 30);
  for (std::size_t i = 2; i < xs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(xs[i] - xs[i - 1], kSpeed * kFrame, 1e-4f);
    // Frame i ends at (i + 1) frames of time; the shown pose is one step behind it.
    EXPECT_NEAR(xs[i], kSpeed * ((i + 1) * kFrame - Clock::kFixedDeltaTime), 1e-4f);
  }
  // The body itself, and what queries meet, stand where the last step left it.
  const float simulated = kSpeed * static_cast<float>(world.GetClock().fixedTime);
  EXPECT_NEAR(smooth.Position().x, simulated, 1e-4f);
  auto hit = physics.Raycast({-10, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.x, simulated - 0.5f, 1e-3f);
}

TEST_F(RigidbodyInterpolationTest, WithoutItTheTransformJumpsFromStepToStep) {
  Rigidbody& plain = Body("plain", RigidbodyInterpolation::None);
  const std::vector<float> xs = Run(plain, 30);
  int still = 0;
  for (std::size_t i = 1; i < xs.size(); ++i) {
    const float moved = xs[i] - xs[i - 1];
    EXPECT_TRUE(std::abs(moved) < 1e-5f || std::abs(moved - kSpeed * Clock::kFixedDeltaTime) < 1e-4f) << moved;
    if (std::abs(moved) < 1e-5f) ++still;
  }
  EXPECT_GT(still, 0);
}

TEST_F(RigidbodyInterpolationTest, TurningTheBodyEveryFrameKeepsItsMotionSmooth) {
  Rigidbody& body = Body("player", RigidbodyInterpolation::Interpolate);
  Turner& turner = body.gameObject().AddComponent<Turner>();
  GameObject& camera = world.CreateGameObject("camera", &body.transform());
  camera.transform().SetLocalPosition({0, 1.6f, 0});
  const std::vector<float> xs = Run(body, 30);
  for (std::size_t i = 2; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], kSpeed * kFrame, 1e-4f) << i;
  // The turn is shown as made, the body simulates with it, and the camera rides on the shown pose.
  EXPECT_NEAR(std::abs(glm::dot(body.transform().Rotation(), Euler(0, turner.yaw, 0))), 1, 1e-5f);
  world.Step(kFrame);
  EXPECT_NEAR(std::abs(glm::dot(body.Rotation(), Euler(0, turner.yaw - 1, 0))), 1, 1e-4f);
  const Vector3 seat = body.transform().Position() + Vector3(0, 1.6f, 0);
  EXPECT_NEAR(glm::distance(camera.transform().Position(), seat), 0, 1e-5f);
}

TEST_F(RigidbodyInterpolationTest, PlacingTheBodyByItsTransformIsNotBlended) {
  Rigidbody& body = Body("body", RigidbodyInterpolation::Interpolate);
  Run(body, 10);
  body.transform().SetPosition({100, 0, 0});
  physics.SyncTransforms();
  EXPECT_NEAR(body.Position().x, 100, 1e-4f);
  EXPECT_NEAR(body.transform().Position().x, 100, 1e-4f);
  const std::vector<float> xs = Run(body, 4);
  EXPECT_NEAR(xs[0], 100, kSpeed * 2 * Clock::kFixedDeltaTime);
  for (float x : xs) EXPECT_GE(x, 100);
  for (std::size_t i = 2; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], kSpeed * kFrame, 1e-4f) << i;
}

}  // namespace
}  // namespace platform
