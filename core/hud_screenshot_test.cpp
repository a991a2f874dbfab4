// PlayerTest drawn through OpenGL with its HUD, once in Demolition and once in Siege: the pictures
// differ where the spawn-menu button and the siege read-outs stand, and agree on the controls both
// modes share; low health tints the screen's edge with blood. The pause panel covers the view, and
// in VR the HUD is drawn in the world in front of the rig's camera.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>

#include "core/player_test_world.h"
#include "core/pause_menu.h"
#include "modes/gamemode_manager.h"
#include "platform/app/application.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_connection.h"
#include "platform/render/window.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;

constexpr int kWidth = 640, kHeight = 360;

struct Rgb {
  int r, g, b;
  // Sums the differences of the three channels: (10, 20, 30) and (20, 20, 0) are 40 apart. The
  // thresholds in the tests are on this scale.
  int Distance(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

Rgb PixelAt(const platform::Picture& image, platform::Vector2 screen) {
  // Points off the picture are clamped to its nearest edge pixel, so a control laid out beyond the
  // screen never reads outside the buffer.
  const int x = std::clamp(static_cast<int>(screen.x), 0, image.width - 1);
  // Screen y counts up from the bottom while the picture's rows count down from the top: in a
  // picture 360 high, y = 6 reads row 353.
  const int y = std::clamp(image.height - 1 - static_cast<int>(screen.y), 0, image.height - 1);
  // A pixel takes four values in the buffer; the fourth is skipped.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// Where the HUD's controls stand on the screen, and the pictures taken.
struct Shot {
  // The same scene twice: first untouched, then after its health read-out was lowered.
  platform::Picture picture;
  platform::Picture hurt;
  platform::Vector2 spawnMenuButton, healButton, pauseButton, corner{6, 6};
};

platform::Vector2 Centre(const platform::Ref<platform::GameObject>& control) {
  return control->GetComponent<platform::RectTransform>()->ScreenRect().Center();
}

// Builds a scene of its own for each call, so nothing carries over from one mode to the next but
// the window. The mode is set before the scene is loaded, so the HUD comes up in it, and the
// control positions are read from the live layout while the scene still exists.
Shot Draw(platform::Window& window, Gamemode mode) {
  PlayerTestWorld scene(false, false, false);
  GamemodeManager::CurrentGamemode = mode;
  platform::World& world = scene.World();
  platform::Renderer& renderer = world.GetSystem<platform::Renderer>();
  platform::UiSystem& ui = world.GetSystem<platform::UiSystem>();
  EXPECT_TRUE(renderer.UseWindow(window));
  ui.SetScreenSize({kWidth, kHeight});
  platform::ConnectUiToRenderer(ui, renderer);
  platform::Content::InstallSceneLoader();
  world.LoadScene("PlayerTest");
  scene.Frames(3);
  Shot shot;
  shot.picture = renderer.ReadScreen();
  UiButtons& hud = *UiButtons::instance.Get();
  shot.spawnMenuButton = Centre(hud.SpawnMenuButton);
  shot.healButton = Centre(hud.HealButton);
  shot.pauseButton = Centre(&hud.transform().Find("PauseButton/Left")->gameObject());
  // Lowered only after the first picture has been read; the one frame that follows draws the
  // change for the second.
  hud.UpdateHealth(0.1f);
  scene.Frames(1);
  shot.hurt = renderer.ReadScreen();
  // The window outlives this scene, so the UI is unhooked from the renderer before the world goes
  // away on return.
  renderer.SetOverlay(nullptr, nullptr);
  renderer.SetWorldCanvases(nullptr);
  return shot;
}

TEST(HudScreenshot, SiegeAndDemolitionDifferWhereTheirControlsStand) {
  // A machine without a display skips the test and does not fail it.
  if (!platform::Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
  auto window = platform::Window::Open({"hud test", kWidth, kHeight, false, false});
  if (!window) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";
  const Shot demolition = Draw(*window, Gamemode::Demolition);
  const Shot siege = Draw(*window, Gamemode::Siege);
  ASSERT_EQ(demolition.picture.pixels.size(), siege.picture.pixels.size());

  // Both modes are sampled at the same point, where the button stands in one of them; a large
  // difference shows that something is drawn there in one mode and not in the other.
  EXPECT_GT(PixelAt(demolition.picture, demolition.spawnMenuButton).Distance(PixelAt(siege.picture, demolition.spawnMenuButton)), 40)
      << "the spawn-menu button does not show in Demolition alone";
  EXPECT_GT(PixelAt(demolition.picture, siege.healButton).Distance(PixelAt(siege.picture, siege.healButton)), 40)
      << "the medkit button does not show in Siege alone";
  // The small allowance covers slight differences in the view around a control that both modes
  // share.
  EXPECT_LT(PixelAt(demolition.picture, demolition.pauseButton).Distance(PixelAt(siege.picture, demolition.pauseButton)), 15)
      << "the pause button differs";

  const Rgb whole = PixelAt(demolition.picture, demolition.corner);
  const Rgb hurt = PixelAt(demolition.hurt, demolition.corner);
  // Compares how far red exceeds green, so a corner that merely got brighter does not pass: going
  // from (60, 60, 60) to (120, 60, 50) raises the excess from 0 to 60, above the 40 required.
  EXPECT_GT(hurt.r - hurt.g, whole.r - whole.g + 40) << "low health does not redden the edge";
}

// PlayerTest in Demolition, drawn before and after `change`.
std::pair<platform::Picture, platform::Picture> DrawChange(platform::Window& window, const std::function<void()>& change) {
  // Any switch the scene reads while loading, such as VR, has to be set before this function is
  // called; `change` runs later, on the loaded scene.
  PlayerTestWorld scene(false, false, false);
  GamemodeManager::CurrentGamemode = Gamemode::Demolition;
  platform::World& world = scene.World();
  platform::Renderer& renderer = world.GetSystem<platform::Renderer>();
  platform::UiSystem& ui = world.GetSystem<platform::UiSystem>();
  EXPECT_TRUE(renderer.UseWindow(window));
  ui.SetScreenSize({kWidth, kHeight});
  platform::ConnectUiToRenderer(ui, renderer);
  platform::Content::InstallSceneLoader();
  world.LoadScene("PlayerTest");
  scene.Frames(3);
  std::pair<platform::Picture, platform::Picture> shots;
  shots.first = renderer.ReadScreen();
  // Runs while the scene is alive, so the callback can reach its objects through the current
  // world; two frames then bring the result to the screen.
  change();
  scene.Frames(2);
  shots.second = renderer.ReadScreen();
  renderer.SetOverlay(nullptr, nullptr);
  renderer.SetWorldCanvases(nullptr);
  return shots;
}

// The share of pixels that differ between two pictures of one size.
float Changed(const platform::Picture& a, const platform::Picture& b) {
  int changed = 0;
  // Samples every second pixel in both directions, a quarter of the picture: at 640 x 360 that is
  // 320 x 180 = 57600 samples, the same number the sum is divided by.
  for (int y = 0; y < a.height; y += 2) {
    for (int x = 0; x < a.width; x += 2) {
      changed += PixelAt(a, {float(x), float(y)}).Distance(PixelAt(b, {float(x), float(y)})) > 30;
    }
  }
  return static_cast<float>(changed) / static_cast<float>((a.width / 2) * (a.height / 2));
}

TEST(HudScreenshot, ThePausePanelCoversTheViewAndTheVrHudFloatsInTheWorld) {
  if (!platform::Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
  auto window = platform::Window::Open({"hud test", kWidth, kHeight, false, false});
  if (!window) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";
  const auto paused = DrawChange(*window, [] { PauseMenu::instance.Get()->ResumeOrPauseButton(); });
  EXPECT_GT(Changed(paused.first, paused.second), 0.5f) << "the pause panel does not dim the view";

  // Turned on before the scene is built and off again before the checks, so the switch does not
  // reach later tests.
  platform::Application::SetVrEnabled(true);
  const auto vr = DrawChange(*window, [] {
    // Hiding the HUD is the only change made between the two pictures, so the difference is
    // chiefly the area it covered.
    platform::World::Current()->Find("Hud")->SetActive(false);
  });
  platform::Application::SetVrEnabled(false);
  // Of the 57600 samples, more than 288 and fewer than 51840 must differ: the HUD is visible but
  // does not fill the view.
  EXPECT_GT(Changed(vr.first, vr.second), 0.005f) << "no HUD is drawn in front of the rig's camera";
  EXPECT_LT(Changed(vr.first, vr.second), 0.9f) << "the HUD in the world covers the whole view";
}

}  // namespace
