// The main menu, the map list and the lobby room drawn through OpenGL: the title and the buttons stand
// out from the background, each map row shows its level's icon, and the lobby view shows its player
// rows beside the open match options.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/networking.h"
#include "frontend/map_icon_selection.h"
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
  const Rgb background = PixelAt(front, {20, 360});
  EXPECT_GT(PixelAt(front, Centre(*menu.Object("Canvas/Buttons/MainButtons/Play"))).Distance(background), 60)
      << "the Play button does not show";

  menu.Tap("Canvas/Buttons/MainButtons/Play");
  menu.Tap("Canvas/Buttons/GamemodeSelectionButtons/Demolition");
  menu.Frames(3);
  const platform::Picture list = renderer.ReadScreen();
  if (const char* keep = std::getenv("RUBBLE_KEEP_SCREENSHOTS")) platform::WritePng(std::filesystem::path(keep) / "maps.png", list);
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

platform::LobbyPlayerRecord LobbyMember(std::string id, std::string nickname, bool marked) {
  platform::LobbyPlayerRecord player{std::move(id), {}};
  player.data["Nickname"] = {std::move(nickname), platform::DataVisibility::Member};
  if (marked) player.data["c"] = {"1", platform::DataVisibility::Member};
  return player;
}

TEST(MenuScreenshot, TheLobbyViewWithThreePlayersAndItsSettingsWindow) {
  if (!platform::Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
  auto window = platform::Window::Open({"lobby test", kWidth, kHeight, false, false});
  if (!window) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";
  platform::PeerTestHarness peers(false);
  MenuTestWorld menu;
  platform::Renderer& renderer = menu.World().GetSystem<platform::Renderer>();
  ASSERT_TRUE(renderer.UseWindow(*window));
  platform::ConnectUiToRenderer(menu.World().GetSystem<platform::UiSystem>(), renderer);
  // The host's session with two more players, and the lobby that lists them.
  platform::NetworkManager& manager = *MainMenu::networkManager.Get();
  manager.SetTransport(peers.HostTransport());
  manager.ConnectionData = platform::text::Utf8ToUtf16Le("Host");
  Networking::RunningSingleplayer = false;
  ASSERT_NE(platform::Content::Instantiate(menu.World(), "Network/Networking"), nullptr);
  Networking::StartServer();
  menu.Frames(1);
  Networking::instance.Get()->PlayersN.Add(PlayerData("Alice", 1));
  Networking::instance.Get()->PlayersN.Add(PlayerData("Bob", 2));
  menu.Menu().OpenSiegeMode();
  ServerLobbyUi& room = *ServerLobbyUi::instance.Get();
  room.StartCreatingLobby();
  room.LobbyCreationMenu->SetActive(false);
  room.LobbyNameText->text = "Public Lobby: Test game";
  room.lobbyData = platform::LobbyRecord{};
  room.lobbyData->hostId = "h";
  room.lobbyPlayers = {LobbyMember("h", "Host", false), LobbyMember("a", "Alice", false), LobbyMember("b", "Bob", true)};
  RelayManager::IsLobbyOwner = true;
  room.PlayersUpdated();
  room.LobbyView->SetActive(true);
  room.OpenLobbySettings();
  menu.Frames(3);
  const platform::Picture shot = renderer.ReadScreen();
  if (const char* keep = std::getenv("RUBBLE_KEEP_SCREENSHOTS")) platform::WritePng(std::filesystem::path(keep) / "lobby.png", shot);
  const Rgb background = PixelAt(shot, Centre(*menu.Object("LobbyRoom/LobbyView/Title")) + platform::Vector2(0, 40));
  ASSERT_EQ(room.LobbyPlayerList->ChildCount(), 3);
  for (platform::Transform* row : room.LobbyPlayerList->Children()) {
    EXPECT_GT(PixelAt(shot, Centre(row->gameObject()) + platform::Vector2(0, 20)).Distance(background), 20)
        << "a player row does not show";
    const platform::Vector2 button = Centre(row->GetChild(1)->gameObject());
    EXPECT_GT(PixelAt(shot, button + platform::Vector2(-60, 0)).Distance(background), 40) << "no button on a row";
  }
  const LobbySettings& options = *room.GetComponent<LobbySettings>();
  EXPECT_FALSE(room.MapInfo->ActiveSelf());
  ASSERT_EQ(options.List->ChildCount(), 2) << "Difficulty and Time in Siege";
  const platform::Vector2 arrow = Centre(options.List->GetChild(0)->GetChild(1)->GetChild(2)->gameObject());
  EXPECT_GT(PixelAt(shot, arrow).Distance(background), 60) << "the option's arrow does not show";
  renderer.SetOverlay(nullptr, nullptr);
  renderer.SetWorldCanvases(nullptr);
  Networking::instance.Get()->StopNet();
}

}  // namespace
