// A barrel's blast by the test level's wall, drawn through OpenGL: the fireball shows bright where
// the blast is and the sky far from it is unchanged. The picture is left in the test's temporary
// folder for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "combat/explosive.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/image_file.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace {

using platform::Vector3;

// One colour with channels from 0 to 255. Distance adds up the three absolute differences, so it
// runs from 0 for equal colours to 765 for black against white.
struct Rgb {
  int r, g, b;
  int Distance(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

// Reads the pixel on which a world point is drawn. Screen y counts from the bottom and picture
// rows from the top, so in a picture 270 high, screen y 0 is row 269. A point outside the picture
// is clamped to the nearest edge pixel.
Rgb Seen(const platform::Picture& image, const platform::Camera& camera, Vector3 world) {
  const Vector3 s = camera.WorldToScreenPoint(world);
  const int x = std::clamp(static_cast<int>(s.x), 0, image.width - 1);
  const int y = std::clamp(image.height - 1 - static_cast<int>(s.y), 0, image.height - 1);
  // Four bytes per pixel: in a picture 480 wide, x 10 in row 2 starts at (2 * 480 + 10) * 4 =
  // 3880.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

TEST(ExplosionScreenshot, TheFireballShowsWhereTheBlastIs) {
  if (!platform::Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
  auto window = platform::Window::Open({"explosion test", 480, 270, false, false});
  if (!window) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";
  RegisterAllTypesOnce();
  platform::Content::InstallSceneLoader();
  platform::World world("blast");
  platform::World::Scope scope(world);
  platform::Renderer& renderer = world.GetSystem<platform::Renderer>();
  ASSERT_TRUE(renderer.UseWindow(*window));
  ASSERT_TRUE(StartSinglePlayerSession(world));
  world.LoadScene("DestructionTest");
  world.Step(0);
  // The player and the HUD are switched off so that neither can alter the pixels compared below.
  for (const char* own : {"LocalPlayer", "Hud"}) {
    if (platform::GameObject* object = world.Find(own)) object->SetActive(false);
  }
  platform::GameObject& view = world.CreateGameObject("Test Camera");
  view.transform().SetPositionAndRotation({0, 2.5f, -6}, platform::Euler(8, 0, 0));
  platform::Camera* camera = &view.AddComponent<platform::Camera>();
  camera->fieldOfView = 60;
  world.StepFrames(2);
  // Taken before the barrel exists, from the same camera, so the two pictures differ by the barrel
  // and its blast.
  const platform::Picture before = renderer.ReadScreen();

  const Vector3 centre{0.8f, 1.2f, 1.5f};
  platform::GameObject* barrel = platform::Content::Instantiate(world, "Props/ExplosiveBarrel");
  barrel->transform().SetPosition(centre);
  world.Step(1.0f / 60);
  // Called directly and not through the delayed path, whose random wait would leave it open what
  // the picture shows four frames later.
  barrel->GetComponent<Explosive>()->Explode();
  world.StepFrames(4);
  const platform::Picture after = renderer.ReadScreen();
  platform::WritePng(std::filesystem::path(::testing::TempDir()) / "explosion.png", after);

  const Rgb fire = Seen(after, *camera, centre);
  // Both checks are needed: the first shows that the pixel changed, the second that it became
  // bright and not merely different.
  EXPECT_GT(fire.Distance(Seen(before, *camera, centre)), 60) << "no fireball";
  EXPECT_GT(fire.r, 200) << "the fireball is bright";
  const Vector3 sky{-20, 30, 100};
  EXPECT_LT(Seen(after, *camera, sky).Distance(Seen(before, *camera, sky)), 10);
}

}  // namespace
