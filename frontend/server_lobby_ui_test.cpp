// The lobby room without the lobby service: the lobby name rule, the creation form's refusals, and
// quitting the room from a game scene.
#include "frontend/server_lobby_ui.h"

#include <gtest/gtest.h>

#include "core/networking.h"
#include "frontend/menu_test_world.h"
#include "frontend/relay_manager.h"

namespace {

// The length is counted in UTF-16 units, not in bytes or visible symbols. Thirty Cyrillic letters
// take 60 bytes in UTF-8 but 30 units, so they pass. An emoji outside the basic plane takes two
// units, so 15 of them fill the limit exactly and one more letter makes 31.
TEST(LobbyRoom, ALobbyNameHasFourToThirtyLettersCountedAsPhonesCountThem) {
  const std::string cyrillic30 = [] {
    std::string name;
    for (int i = 0; i < 30; ++i) name += "Ж";
    return name;
  }();
  const std::string emoji15 = [] {
    std::string name;
    for (int i = 0; i < 15; ++i) name += "\U0001F47E";
    return name;
  }();
  const struct {
    std::string name;
    const char* problem;
  } cases[] = {
      {"", "The name is too short!"},
      {"abc", "The name is too short!"},
      {"abcd", nullptr},
      {std::string(30, 'a'), nullptr},
      {std::string(31, 'a'), "The name is too long!"},
      {cyrillic30, nullptr},
      {cyrillic30 + "Ж", "The name is too long!"},
      {emoji15, nullptr},  // two units each
      {emoji15 + "a", "The name is too long!"},
  };
  // A null result means the name is accepted. Both sides turn null into an empty string, so the
  // text comparison also covers the accepted names.
  for (const auto& c : cases) {
    const char* problem = ServerLobbyUi::LobbyNameProblem(c.name);
    EXPECT_STREQ(problem ? problem : "", c.problem ? c.problem : "") << c.name;
  }
}

// Walks the form through its refusals in order. Each stage starts from the state the previous one
// left, so the steps can't be reordered freely.
TEST(LobbyRoom, TheFormOpensForTheSelectedMapAndRefusesWithoutANickname) {
  MenuTestWorld menu;
  ServerLobbyUi& room = *ServerLobbyUi::instance.Get();
  EXPECT_FALSE(room.LobbyCreationMenu->ActiveSelf());
  EXPECT_FALSE(room.LobbyView->ActiveSelf());
  MainMenu::PlayerName = std::string();
  menu.Menu().OpenSiegeMode();
  room.StartCreatingLobby();
  menu.Frames(1);
  EXPECT_FALSE(menu.Shown("Canvas/MapSelection/Panel"));
  EXPECT_FALSE(room.LobbyCreationMenu->ActiveSelf());
  EXPECT_TRUE(menu.Shown("Canvas/NotificationView"));
  EXPECT_EQ(menu.Menu().NotificationMessage->text, "Please enter your name in the settings tab first");

  // Called directly because the form never opened. This refusal goes to the form's own error text,
  // not to the notification, and leaves a message behind that the next opening has to clear.
  room.StartLobby();
  EXPECT_EQ(room.ErrorMsg->text, "Please enter your name in the settings tab");

  MainMenu::PlayerName = std::string("Host");
  menu.Menu().OpenSiegeMode();
  menu.Tap("Canvas/MapSelection/Panel/HostServer");
  EXPECT_FALSE(menu.Shown("Canvas/MapSelection/Panel"));
  EXPECT_TRUE(menu.Shown("LobbyRoom/LobbyCreationMenu/Panel"));
  EXPECT_EQ(room.ErrorMsg->text, "");
  EXPECT_EQ(room.selectedMap->text, "Map: Outpost");
  EXPECT_EQ(room.selectedGamemode->text, "Gamemode: Siege");
  EXPECT_EQ(room.mapicon->sprite, MapSelectionScreen::selectedMap.Get().MapIcon);
  EXPECT_FALSE(Networking::RunningSingleplayer.Get());

  // Names of 3 and 31 characters, one on each side of the allowed range. The form has to stay open
  // after both, while the message checked after the loop belongs to the second name.
  for (const char* name : {"abc", "a name of thirty-one characters"}) {
    room.lobbyNameField->SetText(name);
    menu.Tap("LobbyRoom/LobbyCreationMenu/Panel/Create");
    EXPECT_TRUE(menu.Shown("LobbyRoom/LobbyCreationMenu/Panel")) << name;
  }
  EXPECT_EQ(room.ErrorMsg->text, "The name is too long!");
  menu.Tap("LobbyRoom/LobbyCreationMenu/Panel/Back");
  EXPECT_FALSE(menu.Shown("LobbyRoom/LobbyCreationMenu/Panel"));
  EXPECT_TRUE(menu.Shown("Canvas/Buttons"));
}

TEST(LobbyRoom, TheSettingsWindowTakesTheMapInfosPlaceUntilItIsClosed) {
  MenuTestWorld menu;
  ServerLobbyUi& room = *ServerLobbyUi::instance.Get();
  // Shown by hand, since no lobby is joined here that would open the view.
  room.LobbyView->SetActive(true);
  menu.Tap("LobbyRoom/LobbyView/Settings");
  EXPECT_TRUE(menu.Shown("LobbyRoom/LobbyView/SettingsWindow"));
  EXPECT_FALSE(menu.Shown("LobbyRoom/LobbyView/MapInfo"));
  EXPECT_GT(menu.Object("LobbyRoom/LobbyView/SettingsWindow/Options/Viewport/Content")->transform().ChildCount(), 0);
  menu.Tap("LobbyRoom/LobbyView/SettingsWindow/Close");
  EXPECT_FALSE(menu.Shown("LobbyRoom/LobbyView/SettingsWindow"));
  EXPECT_TRUE(menu.Shown("LobbyRoom/LobbyView/MapInfo"));
}

// Quitting clears the lobby flag and the lobby record, but the lobby id, the networking object and
// the loaded scene stay as they were.
TEST(LobbyRoom, QuittingInAGameSceneOnlyForgetsTheLobby) {
  MenuTestWorld menu;
  platform::World& world = menu.World();
  platform::GameObject& kept = world.CreateGameObject("Room");
  ServerLobbyUi& room = kept.AddComponent<ServerLobbyUi>();
  // Must come before the load, or the scene change would destroy the object and leave `room`
  // dangling.
  world.DontDestroyOnLoad(kept);
  menu.Load("PlayerTest");
  RelayManager::InLobby = true;
  RelayManager::LobbyId = std::string("lobby");
  room.lobbyData = platform::LobbyRecord{};
  platform::Content::Instantiate(world, "Network/Networking");
  room.OnLobbyQuit();
  // A frame passes first, so that a deferred destruction or scene change would show in the checks
  // below.
  menu.Frames(1);
  EXPECT_FALSE(RelayManager::InLobby.Get());
  EXPECT_FALSE(room.lobbyData.has_value());
  EXPECT_EQ(RelayManager::LobbyId.Get(), "lobby");
  EXPECT_NE(Networking::instance.Get().Get(), nullptr) << "the session goes on";
  EXPECT_EQ(world.ActiveScene().name, "PlayerTest");
}

}  // namespace
