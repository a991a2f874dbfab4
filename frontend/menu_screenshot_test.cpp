// The main menu and the map list drawn through OpenGL: the title and the buttons stand out from the
// background, and each map row shows its level's icon. The map editor's name panel, pause panel,
// advertisement after a save and saved notice are drawn too.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ads/sdk/ad_networks.h"
#include "ads/sdk/placeholder_ad_screen.h"
#include "core/pause_menu.h"
#include "core/ui_buttons.h"
#include "frontend/map_editor_test_steps.h"
#include "frontend/map_icon_selection.h"
#include "frontend/menu_test_world.h"
#include "platform/ui/button.h"
#include "platform/render/image_file.h"
#include "platform/render/renderer.h"
#include "platform/render/texture_library.h"
#include "platform/render/ui_connection.h"
#include "platform/render/window.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Rgb {
  int r, g, b;
  int Distance(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

Rgb PixelAt(const platform::Picture& image, platform::Vector2 screen) {
  const int x = std::clamp(static_cast<int>(screen.x), 0, image.width - 1);
  const int y = std::clamp(image.height - 1 - static_cast<int>(screen.y), 0, image.height - 1);
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

platform::Vector2 Centre(platform::GameObject& object) {
  return object.GetComponent<platform::RectTransform>()->ScreenRect().Center();
}

// How far the middle of a widget is from the colour at the left edge of the screen.
int AgainstBackground(const platform::Picture& image, platform::GameObject& widget) {
  return PixelAt(image, Centre(widget)).Distance(PixelAt(image, {20, 360}));
}

// Each picture is kept as NAME.png in the folder RUBBLE_KEEP_SCREENSHOTS names, for a look by eye.
platform::Picture Shot(platform::Renderer& renderer, const char* name) {
  platform::Picture picture = renderer.ReadScreen();
  if (const char* keep = std::getenv("RUBBLE_KEEP_SCREENSHOTS")) {
    platform::WritePng(std::filesystem::path(keep) / (std::string(name) + ".png"), picture);
  }
  return picture;
}

TEST(MenuScreenshot, TheMenuAndTheMapListWithIcons) {
  if (!platform::Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
  auto window = platform::Window::Open({"menu test", kWidth, kHeight, false, false});
  if (!window) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";
  MenuTestWorld menu;
  platform::Renderer& renderer = menu.World().GetSystem<platform::Renderer>();
  ASSERT_TRUE(renderer.UseWindow(*window));
  platform::ConnectUiToRenderer(menu.World().GetSystem<platform::UiSystem>(), renderer);
  menu.Frames(3);
  const platform::Picture front = renderer.ReadScreen();
  EXPECT_GT(AgainstBackground(front, *menu.Object("Canvas/Buttons/MainButtons/Play")), 60) << "the Play button does not show";

  menu.Tap("Canvas/Buttons/MainButtons/Play");
  menu.Tap("Canvas/Buttons/GamemodeSelectionButtons/Demolition");
  menu.Frames(3);
  const platform::Picture list = Shot(renderer, "maps");
  int rowsChecked = 0;
  for (platform::Transform* child : menu.Screen().MaplistParent->Children()) {
    const MapIconSelection* row = child->gameObject().GetComponent<MapIconSelection>();
    if (!child->gameObject().ActiveInHierarchy() || !row) continue;
    const platform::Vector2 icon = Centre(child->GetChild(0)->gameObject());
    if (icon.y < 80 || icon.y > kHeight - 120) continue;  // scrolled out of the view
    const Rgb shown = PixelAt(list, icon + platform::Vector2(-30, 30));
    EXPECT_GT(shown.Distance(PixelAt(list, Centre(child->gameObject()) + platform::Vector2(82, 0))), 30)
        << row->mapRef.MapName << ": no icon on its row";
    ++rowsChecked;
  }
  EXPECT_GE(rowsChecked, 4);
  renderer.SetOverlay(nullptr, nullptr);
  renderer.SetWorldCanvases(nullptr);
}

void CloseInterstitial() {
  if (!PlaceholderAdScreen::Current().InterstitialOpen()) return;
  PlaceholderAdScreen::Current().transform().Find("Interstitial/Close")->gameObject().GetComponent<platform::Button>()->Press();
}

TEST(MenuScreenshot, TheMapEditorsNamePanelPausePanelAdvertisementAndSavedNotice) {
  if (!platform::Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
  auto window = platform::Window::Open({"editor test", kWidth, kHeight, false, false});
  if (!window) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";
  MenuTestWorld menu;
  AdNetworks::Install({});
  platform::Renderer& renderer = menu.World().GetSystem<platform::Renderer>();
  ASSERT_TRUE(renderer.UseWindow(*window));
  platform::ConnectUiToRenderer(menu.World().GetSystem<platform::UiSystem>(), renderer);
  menu.Seconds(1.2f);
  menu.Tap("Canvas/Buttons/MainButtons/Play");
  menu.Tap("Canvas/Buttons/GamemodeSelectionButtons/Building");
  menu.Tap("Canvas/Buttons/BuildingModeSelection/CreateNewMap");
  menu.Object("Canvas/MapCreator")->GetComponent<MapCreator>()->MapName->SetText("Yard");
  menu.Frames(2);
  const platform::Picture panel = Shot(renderer, "name-panel");
  EXPECT_GT(AgainstBackground(panel, *menu.Object("Canvas/MapCreator/Panel/Create")), 60)
      << "the name panel's Create button does not show";

  menu.Tap("Canvas/MapCreator/Panel/Create");
  menu.Tap("Canvas/MapSelection/Panel/Play");
  menu.Seconds(1.5f);
  // The level's own interstitial, if one came, is closed first.
  CloseInterstitial();
  for (int i = 0; i < 3; ++i) BuildNamedRow("Wall", {static_cast<float>(2 * i - 2), 1, 6});
  BuildNamedRow("Player spawnpoint", {3, 0, 3});
  PauseMenu::instance.Get()->ResumeOrPauseButton();
  menu.Frames(2);
  const platform::Picture paused = Shot(renderer, "pause-panel");
  platform::GameObject* save = menu.Object("Hud/PauseMenu/Panel/Buttons/SaveMap");
  ASSERT_TRUE(save && save->ActiveInHierarchy());
  EXPECT_GT(PixelAt(paused, Centre(*save)).Distance(PixelAt(paused, Centre(*save) + platform::Vector2(0, 120))), 30)
      << "the save button does not stand out";

  menu.Tap("Hud/PauseMenu/Panel/Buttons/SaveMap");
  menu.Frames(2);
  Shot(renderer, "after-save");
  EXPECT_TRUE(PlaceholderAdScreen::Current().InterstitialOpen()) << "a save requests the interstitial";
  CloseInterstitial();
  menu.Frames(3);
  Shot(renderer, "saved-notice");
  const UiButtons* hud = UiButtons::instance.Get().Get();
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->Notification && hud->Notification->gameObject().ActiveInHierarchy());
  EXPECT_EQ(hud->Notification->text, "Map saved succesfully");
  renderer.SetOverlay(nullptr, nullptr);
  renderer.SetWorldCanvases(nullptr);
}

}  // namespace
