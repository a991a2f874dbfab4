// PlayerTest drawn through OpenGL after the menu's Ad has initialised the first network: entering
// the game scene covers the screen with the placeholder interstitial, and once it is closed the
// placeholder banner stands at the top left over the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ads/ad.h"
#include "ads/sdk/ad_networks.h"
#include "ads/sdk/placeholder_ad_screen.h"
#include "core/player_test_world.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_connection.h"
#include "platform/render/window.h"
#include "platform/store/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;

struct Rgb {
  int r, g, b;
  // The sum of the three channel differences: 0 for equal colours, 765 between black and white.
  // Below, under 30 counts as the same colour and over 60 as a different one.
  int Distance(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

// `fromTop` counts pixels down from the top row.
Rgb PixelAt(const platform::Picture& image, int x, int fromTop) {
  // Rows follow one another from the top with four bytes to a pixel. For x = 353 and fromTop = 10
  // in a picture 640 wide, the index is (10 * 640 + 353) * 4 = 27012; the fourth byte is not used.
  const std::size_t at = (static_cast<std::size_t>(fromTop) * static_cast<std::size_t>(image.width) +
                          static_cast<std::size_t>(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

TEST(AdScreenshot, TheInterstitialCoversTheGameAndTheBannerStaysAtTheTopLeft) {
  if (!platform::Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
  auto window = platform::Window::Open({"ad test", kWidth, kHeight, false, false});
  if (!window) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";

  PlayerTestWorld scene(false, false, false);
  AdNetworks::Install({});
  // A country left in the store could select the second network, whose banner does not stand at x
  // = 53.
  platform::PreferenceStore::Default().DeleteKey("country");
  platform::World& world = scene.World();
  platform::Renderer& renderer = world.GetSystem<platform::Renderer>();
  platform::UiSystem& ui = world.GetSystem<platform::UiSystem>();
  ASSERT_TRUE(renderer.UseWindow(*window));
  ui.SetScreenSize({kWidth, kHeight});
  platform::ConnectUiToRenderer(ui, renderer);
  world.CreateGameObject("Ad").AddComponent<Ad>();
  // These frames have to outlast the one-second wait before Init. Otherwise the scene load would
  // find no network and show neither ad.
  scene.Frames(52);
  platform::Content::InstallSceneLoader();
  world.LoadScene("PlayerTest");
  scene.Frames(3);
  const platform::Picture covered = renderer.ReadScreen();

  platform::Transform* close = PlaceholderAdScreen::Current().transform().Find("Interstitial/Close");
  ASSERT_NE(close, nullptr) << "no interstitial opened in the game scene";
  close->gameObject().GetComponent<platform::Button>()->Press();
  scene.Frames(3);
  const platform::Picture playing = renderer.ReadScreen();
  renderer.SetOverlay(nullptr, nullptr);
  renderer.SetWorldCanvases(nullptr);

  const Rgb interstitial{26, 31, 41};
  const Rgb banner{237, 201, 64};
  // The sample lies at x = 320 and 270 rows down, well below the banner, so only the interstitial
  // or the game can colour it.
  EXPECT_LT(PixelAt(covered, kWidth / 2, kHeight * 3 / 4).Distance(interstitial), 30) << "the game is not covered";
  EXPECT_GT(PixelAt(playing, kWidth / 2, kHeight * 3 / 4).Distance(interstitial), 60) << "closing left the cover";
  // The banner spans x from 53 to 373 and the top 50 rows, so (353, 10) lies inside it. The two
  // checks after this one sample just left of it at x = 40 and just below it at row 60.
  EXPECT_LT(PixelAt(playing, 53 + 300, 10).Distance(banner), 30) << "no banner at its place";
  EXPECT_GT(PixelAt(playing, 40, 10).Distance(banner), 60) << "the banner starts left of x = 53";
  EXPECT_GT(PixelAt(playing, 53 + 300, 60).Distance(banner), 60) << "the banner is taller than 50";
}

}  // namespace
