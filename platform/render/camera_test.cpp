/*
 * Checks the camera's projections against each other and against hand-worked values. Each test
 * builds its own world, so screen size and tags do not carry over. The round trip takes known
 * world points to the screen and back for several poses; the others pin down the axes, the edges
 * of the view and the choice of main camera.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include "platform/object/world.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"

namespace platform {
namespace {

// Removes the part of the offset that runs along the ray; what is left is the perpendicular
// distance. It needs a unit direction.
float DistanceToRay(const Ray& ray, Vector3 p) {
  Vector3 along = ray.direction * glm::dot(p - ray.origin, ray.direction);
  return glm::length(p - ray.origin - along);
}

struct CameraPose {
  Vector3 position;
  Vector3 euler;
  float fov;
};

TEST(Camera, ProjectionRoundTripsThroughScreenAndRay) {
  const CameraPose poses[] = {
      {{0, 0, 0}, {0, 0, 0}, 60}, {{5, 2, -3}, {20, 135, 0}, 40}, {{-1, 10, 4}, {80, 270, 10}, 90}};
  const Vector3 offsets[] = {{0, 0, 10}, {3, -2, 25}, {-4, 4, 2}, {0.1f, 0.2f, 500}};
  for (const auto& pose : poses) {
    World world;
    world.GetSystem<Renderer>().SetScreenSize(800, 600);
    auto& cam = world.CreateGameObject("cam").AddComponent<Camera>();
    cam.transform().SetPosition(pose.position);
    cam.transform().SetEulerAngles(pose.euler);
    cam.fieldOfView = pose.fov;
    for (Vector3 offset : offsets) {
      // A point in front of the camera, placed in its own frame.
      Vector3 world_point = cam.transform().TransformPoint(offset);
      Vector3 screen = cam.WorldToScreenPoint(world_point);
      // The tolerance grows with distance, as float error does: 0.002 at 2 units, 0.5 at 500.
      EXPECT_NEAR(screen.z, offset.z, 1e-3f * offset.z);
      Ray ray = cam.ScreenPointToRay(screen);
      EXPECT_LT(DistanceToRay(ray, world_point), 1e-3f * offset.z);
      // The ray starts on the near plane, not at the camera, so its depth there is 0.3 for every
      // pose.
      EXPECT_NEAR(glm::dot(ray.origin - pose.position, cam.transform().Forward()), cam.nearClipPlane, 1e-3f);
      Vector3 back = cam.ScreenToWorldPoint(screen);
      EXPECT_LT(glm::distance(back, world_point), 1e-3f * offset.z);
    }
  }
}

TEST(Camera, ScreenAxesAreRightAndUpFromTheBottomLeft) {
  World world;
  world.GetSystem<Renderer>().SetScreenSize(1000, 500);
  EXPECT_EQ(Screen::Width(), 1000);
  EXPECT_EQ(Screen::Height(), 500);
  auto& cam = world.CreateGameObject("cam").AddComponent<Camera>();
  Vector3 centre = cam.WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 500, 1e-3f);
  EXPECT_NEAR(centre.y, 250, 1e-3f);
  Vector3 rightUp = cam.WorldToViewportPoint({1, 1, 10});
  EXPECT_GT(rightUp.x, 0.5f);
  EXPECT_GT(rightUp.y, 0.5f);
  // The vertical field of view spans the screen's height at any distance.
  Vector3 top = cam.WorldToViewportPoint({0, 10 * std::tan(30 * kDegToRad), 10});
  // 10 * tan(30 degrees) = 5.77 is the half-height seen at distance 10 with the default 60 degree
  // view, hence the upper edge.
  EXPECT_NEAR(top.y, 1, 1e-4f);
  Ray corner = cam.ViewportPointToRay({0, 0, 0});
  EXPECT_LT(corner.direction.x, 0);
  EXPECT_LT(corner.direction.y, 0);
  EXPECT_GT(corner.direction.z, 0);
  // Behind the camera: negative distance.
  EXPECT_LT(cam.WorldToViewportPoint({0, 0, -5}).z, 0);
}

TEST(Camera, MainIsTheFirstEnabledCameraTagged) {
  World world;
  EXPECT_EQ(Camera::Main(), nullptr);
  auto& untagged = world.CreateGameObject("a").AddComponent<Camera>();
  GameObject& tagged = world.CreateGameObject("b");
  tagged.SetTag("MainCamera");
  auto& main = tagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), &main);
  // A disabled camera is passed over even though its tag stays, and the untagged one is no
  // fallback.
  main.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  (void)untagged;
}

}  // namespace
}  // namespace platform
