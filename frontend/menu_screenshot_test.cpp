// The main menu, the map list and the lobby room drawn through OpenGL: the title and the buttons stand
// out from the background, each map row shows its level's icon, and the lobby view shows its player
// rows beside the open match options. The map editor's name panel, pause panel, advertisement after a
// save and saved notice are drawn too, and the server browser, where a lobby of another version shows
// its version in red.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "ads/sdk/ad_networks.h"
#include "ads/sdk/placeholder_ad_screen.h"
#include "core/networking.h"
#include "core/pause_menu.h"
#include "core/ui_buttons.h"
#include "frontend/map_editor_test_steps.h"
#include "frontend/map_icon_selection.h"
#include "frontend/server_browser.h"
#include "platform/app/system_info.h"
#include "frontend/menu_test_world.h"
#include "frontend/relay_manager.h"
#include "frontend/server_lobby_ui.h"
#include "modes/lobby_settings.h"
#include "platform/net/peer_test_harness.h"
#include "platform/render/image_file.h"
#include "platform/render/renderer.h"
#include "platform/render/texture_library.h"
#include "platform/render/ui_connection.h"
#include "platform/render/window.h"
#include "platform/ui/button.h"

namespace {

// The tests walk the menu with taps, step some frames so that the change is drawn, read the screen
// back and compare sampled pixels. There are no reference pictures: a widget counts as visible
// when its colour is far enough from that of a nearby or background point. The fixture joins a
// window, a MenuTestWorld and the world's renderer, and the tests share its helpers for sampling
// and saving. The size must equal the 1280 x 720 that MenuTestWorld gives the UI, because widget
// positions are used directly as pixel positions.
constexpr int kWidth = 1280, kHeight = 720;

// Distance adds the differences of the three channels, from 0 for equal colours to 765 between
// black and white. The channels are int, so the subtraction can go below zero without wrapping.
struct Rgb {
  int r, g, b;
  int Distance(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

// A point outside the picture is clamped to the nearest edge pixel, so a widget that is partly off
// the screen cannot cause a read beyond the buffer.
Rgb PixelAt(const platform::Picture& image, platform::Vector2 screen) {
  const int x = std::clamp(static_cast<int>(screen.x), 0, image.width - 1);
  // Screen y grows upward while the picture's rows run from the top down, hence the flip: in a
  // picture 720 high, y = 360 is row 359.
  const int y = std::clamp(image.height - 1 - static_cast<int>(screen.y), 0, image.height - 1);
  // Four bytes per pixel, of which the last is ignored. The point (20, 360) in a picture 1280 wide
  // starts at byte (359 * 1280 + 20) * 4 = 1838160.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// The object must have a RectTransform; the result is in screen coordinates, ready for PixelAt.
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

// The menu in a window, drawn through OpenGL; the test skips itself without a display.
class MenuScreenshot : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from here and the test body does not run. The world is built only once a
  // window exists, and its renderer takes over that window before the UI is connected to it.
  void SetUp() override {
    if (!platform::Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
    window_ = platform::Window::Open({"menu test", kWidth, kHeight, false, false});
    if (!window_) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";
    menu_.emplace();
    ASSERT_TRUE(Renderer().UseWindow(*window_));
    platform::ConnectUiToRenderer(menu_->World().GetSystem<platform::UiSystem>(), Renderer());
  }
  void TearDown() override {
    // TearDown runs after a skipped SetUp as well, and then there is no world whose renderer could
    // be reached.
    if (!menu_) return;
    // The renderer's links to the UI are dropped while the world that owns both systems still
    // exists.
    Renderer().SetOverlay(nullptr, nullptr);
    Renderer().SetWorldCanvases(nullptr);
  }
  platform::Renderer& Renderer() { return menu_->World().GetSystem<platform::Renderer>(); }

  // Members are destroyed in reverse order, so the world and its renderer go before the window
  // they draw into. Swapping these two declarations would reverse that.
  std::unique_ptr<platform::Window> window_;
  std::optional<MenuTestWorld> menu_;
};

TEST_F(MenuScreenshot, TheMenuAndTheMapListWithIcons) {
  MenuTestWorld& menu = *menu_;
  platform::Renderer& renderer = Renderer();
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
    // Two points of the same row are compared: one 30 pixels left of and above the icon's centre,
    // and one 82 pixels right of the row's centre. Moving the icon or resizing the row in the
    // scene means adjusting these offsets.
    const Rgb shown = PixelAt(list, icon + platform::Vector2(-30, 30));
    EXPECT_GT(shown.Distance(PixelAt(list, Centre(child->gameObject()) + platform::Vector2(82, 0))), 30)
        << row->mapRef.MapName << ": no icon on its row";
    ++rowsChecked;
  }
  // Rows out of view are skipped, so without this minimum the loop could pass having checked
  // nothing.
  EXPECT_GE(rowsChecked, 4);
}

// An unmarked player has no "c" entry at all, rather than one with another value.
platform::LobbyPlayerRecord LobbyMember(std::string id, std::string nickname, bool marked) {
  platform::LobbyPlayerRecord player{std::move(id), {}};
  player.data["Nickname"] = {std::move(nickname), platform::DataVisibility::Member};
  if (marked) player.data["c"] = {"1", platform::DataVisibility::Member};
  return player;
}

TEST_F(MenuScreenshot, TheLobbyViewWithThreePlayersAndItsSettingsWindow) {
  platform::PeerTestHarness peers(false);
  MenuTestWorld& menu = *menu_;
  // The host's session with two more players, and the lobby that lists them.
  platform::NetworkManager& manager = *MainMenu::networkManager.Get();
  // The transport and the connection data have to be in place before StartServer opens the
  // session.
  manager.SetTransport(peers.HostTransport());
  manager.ConnectionData = platform::text::Utf8ToUtf16Le("Host");
  Networking::RunningSingleplayer = false;
  // The prefab brings the Networking object whose instance is used below, so it is created before
  // the server starts.
  ASSERT_NE(platform::Content::Instantiate(menu.World(), "Network/Networking"), nullptr);
  Networking::StartServer();
  menu.Frames(1);
  // Alice and Bob are only entries in the player list; no client connects for them.
  Networking::instance.Get()->PlayersN.Add(PlayerData("Alice", 1));
  Networking::instance.Get()->PlayersN.Add(PlayerData("Bob", 2));
  menu.Menu().OpenSiegeMode();
  ServerLobbyUi& room = *ServerLobbyUi::instance.Get();
  room.StartCreatingLobby();
  room.LobbyCreationMenu->SetActive(false);
  room.LobbyNameText->text = "Public Lobby: Test game";
  room.lobbyData = platform::LobbyRecord{};
  // This id matches the first member below, which makes Host the lobby's host.
  room.lobbyData->hostId = "h";
  room.lobbyPlayers = {LobbyMember("h", "Host", false), LobbyMember("a", "Alice", false), LobbyMember("b", "Bob", true)};
  RelayManager::IsLobbyOwner = true;
  // The rows are built from the lobby record, the members and the owner flag, so all three are set
  // before this call.
  room.PlayersUpdated();
  room.LobbyView->SetActive(true);
  room.OpenLobbySettings();
  menu.Frames(3);
  const platform::Picture shot = Shot(Renderer(), "lobby");
  const Rgb background = PixelAt(shot, Centre(*menu.Object("LobbyRoom/LobbyView/Title")) + platform::Vector2(0, 40));
  ASSERT_EQ(room.LobbyPlayerList->ChildCount(), 3);
  for (platform::Transform* row : room.LobbyPlayerList->Children()) {
    // The sample lies 20 pixels above the row's centre and is compared with a point 40 pixels
    // above the title, so the row needs a colour of its own to pass.
    EXPECT_GT(PixelAt(shot, Centre(row->gameObject()) + platform::Vector2(0, 20)).Distance(background), 20)
        << "a player row does not show";
    // Child 1 of a row is its button. It is sampled 60 pixels left of its centre, away from the
    // middle.
    const platform::Vector2 button = Centre(row->GetChild(1)->gameObject());
    EXPECT_GT(PixelAt(shot, button + platform::Vector2(-60, 0)).Distance(background), 40) << "no button on a row";
  }
  const LobbySettings& options = *room.GetComponent<LobbySettings>();
  EXPECT_FALSE(room.MapInfo->ActiveSelf());
  ASSERT_EQ(options.List->ChildCount(), 2) << "Difficulty and Time in Siege";
  // The path leads from the first option through its child 1 to that child's child 2, so
  // reordering children in the option's prefab breaks this look-up.
  const platform::Vector2 arrow = Centre(options.List->GetChild(0)->GetChild(1)->GetChild(2)->gameObject());
  EXPECT_GT(PixelAt(shot, arrow).Distance(background), 60) << "the option's arrow does not show";
  // The harness that supplies the transport is a local of this test and is destroyed before the
  // fixture's world, so the session has to end here.
  Networking::instance.Get()->StopNet();
}

// Does nothing when no interstitial is open, so it can be called where one may or may not have
// come. The button is pressed directly, without a finger or a frame step.
void CloseInterstitial() {
  if (!PlaceholderAdScreen::Current().InterstitialOpen()) return;
  PlaceholderAdScreen::Current().transform().Find("Interstitial/Close")->gameObject().GetComponent<platform::Button>()->Press();
}

TEST_F(MenuScreenshot, TheMapEditorsNamePanelPausePanelAdvertisementAndSavedNotice) {
  MenuTestWorld& menu = *menu_;
  // The fixture installed scripted networks, which keep placeholder advertisements away. This call
  // replaces them, because the test needs the placeholder to appear after the save.
  AdNetworks::Install({});
  platform::Renderer& renderer = Renderer();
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
  // Long enough to pass the one-second delay before the level loads.
  menu.Seconds(1.5f);
  // The level's own interstitial, if one came, is closed first.
  CloseInterstitial();
  // The three walls stand at x = -2, 0 and 2, all at height 1 and z = 6.
  for (int i = 0; i < 3; ++i) BuildNamedRow("Wall", {static_cast<float>(2 * i - 2), 1, 6});
  BuildNamedRow("Player spawnpoint", {3, 0, 3});
  PauseMenu::instance.Get()->ResumeOrPauseButton();
  menu.Frames(2);
  const platform::Picture paused = Shot(renderer, "pause-panel");
  platform::GameObject* save = menu.Object("Hud/PauseMenu/Panel/Buttons/SaveMap");
  ASSERT_TRUE(save && save->ActiveInHierarchy());
  // The reference point is 120 pixels above the button's centre.
  EXPECT_GT(PixelAt(paused, Centre(*save)).Distance(PixelAt(paused, Centre(*save) + platform::Vector2(0, 120))), 30)
      << "the save button does not stand out";

  menu.Tap("Hud/PauseMenu/Panel/Buttons/SaveMap");
  menu.Frames(2);
  Shot(renderer, "after-save");
  EXPECT_TRUE(PlaceholderAdScreen::Current().InterstitialOpen()) << "a save requests the interstitial";
  // The notice is checked and pictured only after the advertisement has been closed.
  CloseInterstitial();
  menu.Frames(3);
  Shot(renderer, "saved-notice");
  const UiButtons* hud = UiButtons::instance.Get().Get();
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->Notification && hud->Notification->gameObject().ActiveInHierarchy());
  EXPECT_EQ(hud->Notification->text, "Map saved succesfully");
}

TEST_F(MenuScreenshot, TheServerBrowserWithThreeLobbiesOneOfAnotherVersion) {
  // The world's own lobby service has no lobbies: the rows are the test's own.
  MenuTestWorld& menu = *menu_;
  MainMenu::PlayerName = std::string("Guest");
  menu.Tap("Canvas/Buttons/MainButtons/Multiplayer");
  ServerBrowser& browser = *ServerBrowser::instance.Get();
  // Two rows carry the running program's own version and the middle one carries "0.9", so exactly
  // one row should be marked as different.
  const std::string ours(platform::SystemInfo::Version());
  browser.AddServerToUi("1", "Sunday siege", "Anna", "", "Citadel", "3", "0", "", "Siege", ours, "2");
  browser.AddServerToUi("2", "Old friends", "Boris", "", "Meadow", "1", "1", "", "Demolition", "0.9", "1");
  browser.AddServerToUi("3", "Arena", "Vera", "", "Dunes", "5", "0", "", "Deathmatch", ours, "2");
  menu.Frames(3);
  const platform::Picture shown = Shot(Renderer(), "browser");
  ASSERT_EQ(browser.Servers.size(), 3u);
  // How many pixels of the label's rectangle pass `test`.
  const auto count = [&](const platform::Text& label, bool (*test)(const Rgb&)) {
    const platform::Rect area = label.rectTransform()->ScreenRect();
    int passing = 0;
    for (float y = area.y; y < area.y + area.height; y += 1) {
      // Each bool adds 1 or 0. The rectangle is walked in steps of one pixel, so the result is a
      // number of pixels and depends on the size of the text.
      for (float x = area.x; x < area.x + area.width; x += 1) passing += test(PixelAt(shown, {x, y}));
    }
    return passing;
  };
  // The limits leave room for the blended pixels at the edges of letters. The lambda captures
  // nothing, which lets it convert to the plain function pointer that count takes.
  const auto red = [](const Rgb& p) { return p.r > 150 && p.g < 90 && p.b < 90; };
  const auto light = [](const Rgb& p) { return p.r > 190 && p.g > 190 && p.b > 190; };
  for (const ServerInfo& server : browser.Servers) {
    const ServerUi& row = *server.UiInstance->GetComponent<ServerUi>();
    SCOPED_TRACE(server.Name);
    // Comparing the two truth values checks both directions: the old lobby's version must show red
    // and the other two must not.
    EXPECT_EQ(count(*row.Version, red) > 5, server.Name == "Old friends");
    EXPECT_GT(count(*row.LobbyName, light), 20) << "no name on the row";
  }
  // Arena was added last and yet stands first, so an index into Servers does not follow the order
  // of the calls above.
  EXPECT_EQ(browser.Servers[0].Name, "Arena");
}

}  // namespace
