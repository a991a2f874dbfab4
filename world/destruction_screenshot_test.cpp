// The test level drawn through OpenGL before and after a scripted explosion on its wall: the
// pictures differ where the hit landed and agree away from it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/object/content.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "world/structure_test_scene.h"

namespace {

using platform::Vector3;

struct Rgb {
  int r, g, b;
  // Sums the three channel differences, so {10, 20, 30} against {13, 18, 30} gives 3 + 2 + 0 = 5.
  // The limits 40 and 6 in the test are on this scale.
  int Distance(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

Rgb Seen(const platform::Picture& image, const platform::Camera& camera, Vector3 world) {
  const Vector3 s = camera.WorldToScreenPoint(world);
  const int x = std::clamp(static_cast<int>(s.x), 0, image.width - 1);
  // The picture's rows run against the screen's y: at height 270, y 0 reads row 269 and y 269
  // reads row 0. Clamping moves a point projected beyond the picture to its edge, which keeps the
  // index in range.
  const int y = std::clamp(image.height - 1 - static_cast<int>(s.y), 0, image.height - 1);
  // Four values per pixel, row after row: at width 480, x 10 and y 2 start at (2 * 480 + 10) * 4 =
  // 3880. The fourth value is not compared.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

TEST(DestructionScreenshot, TheWallShowsTheHoleWhereTheHitLanded) {
  if (!platform::Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
  auto window = platform::Window::Open({"destruction test", 480, 270, false, false});
  if (!window) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";
  StructureTestScene scene;
  platform::World& world = scene.World();
  platform::Content::InstallSceneLoader();
  platform::Renderer& renderer = world.GetSystem<platform::Renderer>();
  ASSERT_TRUE(renderer.UseWindow(*window));
  world.LoadScene("DestructionTest");
  world.Step(0);
  DestructionManager* manager = DestructionManager::instance.Get().Get();
  ASSERT_NE(manager, nullptr);
  // The scene's player looks and moves on its own; a fixed camera keeps the view of the wall.
  for (const char* own : {"LocalPlayer", "Hud"}) {
    if (platform::GameObject* object = world.Find(own)) object->SetActive(false);
  }
  platform::GameObject& view = world.CreateGameObject("Test Camera");
  view.transform().SetPositionAndRotation({0, 3, -7}, platform::Euler(12, 0, 0));
  platform::Camera* camera = &view.AddComponent<platform::Camera>();
  camera->fieldOfView = 60;
  world.StepFrames(2);
  // Must be read before the damage. The camera then stays put, so one world point projects to the
  // same pixel in both pictures.
  const platform::Picture before = renderer.ReadScreen();

  // The middle of the wall's face towards the camera.
  manager->DoDamage(StructureTestScene::At({0, 2, 1.9f}), 0.4f, 1.0f, std::nullopt, false, false);
  ASSERT_TRUE(scene.RunUntilIdle());
  world.StepFrames(2);
  const platform::Picture after = renderer.ReadScreen();
  ASSERT_EQ(before.pixels.size(), after.pixels.size());

  // The corner is 1.6 across and 1.6 down from the hole point, about 2.26 units away over the
  // face; the sky point lies far behind the wall.
  const Vector3 hole{0, 2, 2}, corner{1.6f, 0.4f, 1.9f}, sky{0, 30, 100};
  EXPECT_GT(Seen(before, *camera, hole).Distance(Seen(after, *camera, hole)), 40) << "the hole does not show";
  EXPECT_LT(Seen(before, *camera, corner).Distance(Seen(after, *camera, corner)), 6) << "the untouched corner changed";
  EXPECT_LT(Seen(before, *camera, sky).Distance(Seen(after, *camera, sky)), 6);
}

}  // namespace
