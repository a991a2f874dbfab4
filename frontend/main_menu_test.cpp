// The main menu in its scene: the network managers across visits, the pending notice, the nickname,
// the Building choice's edit button and the mode buttons' preselected maps.
#include "frontend/main_menu.h"

#include <gtest/gtest.h>

#include "core/networking.h"
#include "frontend/menu_test_world.h"
#include "frontend/server_lobby_ui.h"
#include "modes/lobby_settings.h"
#include "frontend/storefront_manager.h"
#include "platform/app/system_info.h"
#include "platform/base/log.h"
#include "platform/net/network_manager.h"
#include "platform/store/preference_store.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;

// Runs an offline session, leaves the menu and loads it twice more. The addresses taken at the
// first menu are compared at the end, so a manager that was replaced fails the test even when the
// count is still two.
TEST(MainMenu, ReturningFromAMatchLeavesOneManagerOfEachKindWithTheOnlineOneActive) {
  MenuTestWorld menu;
  platform::NetworkManager* online = MainMenu::networkManager.Get().Get();
  platform::NetworkManager* offline = MainMenu::networkManagerSinglePlayer.Get().Get();
  ASSERT_NE(online, nullptr);
  ASSERT_NE(offline, nullptr);
  // The flag has to be set before StartServer, which then makes the offline manager the active
  // one.
  Networking::RunningSingleplayer = true;
  Networking::StartServer();
  // Confirms that the offline manager really took over; otherwise the last expectation could pass
  // without any switch back.
  ASSERT_EQ(platform::NetworkManager::Singleton(), offline);
  menu.Load("Meadow");
  menu.LoadMenu();
  menu.LoadMenu();

  const auto managers = menu.World().FindObjectsOfType<platform::NetworkManager>(true);
  ASSERT_EQ(managers.size(), 2u);
  EXPECT_EQ(MainMenu::networkManager.Get().Get(), online);
  EXPECT_EQ(MainMenu::networkManagerSinglePlayer.Get().Get(), offline);
  EXPECT_EQ(platform::NetworkManager::Singleton(), online);
}

// The notice is set before the menu loads. The loop checks two starts and loads the menu again at
// the end of each pass, so the notice is still up when Close is tapped.
TEST(MainMenu, APendingNoticeShowsAtEveryStartUntilThePanelClearsIt) {
  MenuTestWorld menu;
  MainMenu::NotificationString = std::string("SERVER WAS CLOSED");
  menu.LoadMenu();
  for (int start = 0; start < 2; ++start) {
    EXPECT_TRUE(menu.Shown("Canvas/NotificationView")) << "start " << start;
    EXPECT_FALSE(menu.Shown("Canvas/Buttons"));
    EXPECT_EQ(menu.Object("Canvas/NotificationView/Message")->GetComponent<platform::Text>()->text, "SERVER WAS CLOSED");
    menu.LoadMenu();
  }
  menu.Tap("Canvas/NotificationView/Close");
  EXPECT_FALSE(menu.Shown("Canvas/NotificationView"));
  EXPECT_TRUE(menu.Shown("Canvas/Buttons"));
  // One more start shows that closing cleared the stored text as well as the panel; a text left
  // behind would bring the notice back here.
  menu.LoadMenu();
  EXPECT_FALSE(menu.Shown("Canvas/NotificationView"));
  EXPECT_TRUE(MainMenu::NotificationString.Get().empty());
}

// A refused name leaves the earlier one in place: after "ab" the player is still "Ivan". "Лев" is
// three letters in six UTF-8 bytes and is accepted and stored.
TEST(MainMenu, ANicknameNeedsThreeCharactersCountedAsTextNotBytes) {
  MenuTestWorld menu;
  MainMenu::SetNickname("Ivan");
  platform::LogCapture log;
  MainMenu::SetNickname("ab");
  EXPECT_EQ(log.Count("Name is shorter than 3 letters"), 1);
  EXPECT_EQ(MainMenu::GetPlayerName(), "Ivan");
  MainMenu::SetNickname("Лев");
  EXPECT_EQ(MainMenu::GetPlayerName(), "Лев");
  EXPECT_EQ(platform::PreferenceStore::Default().GetString("PlayerName"), "Лев");
  // Still one refusal, the one from "ab", so accepting "Лев" logged no further line.
  EXPECT_EQ(log.Count("Name is shorter"), 1);
  // A fresh start of the menu must end with the same name, which by now is also the stored
  // preference.
  menu.LoadMenu();
  EXPECT_EQ(MainMenu::GetPlayerName(), "Лев");
}

// Stores one name and gives another on the command line. The second load checks that the override
// is not used up by the first, and the preference must still hold "Stored" afterwards.
TEST(MainMenu, ANameFromTheCommandLineIsUsedAtEveryStartAndNeverStored) {
  MenuTestWorld menu;
  MainMenu::SetNickname("Stored");
  MainMenu::NameFromCommandLine = std::string("Host");
  menu.LoadMenu();
  EXPECT_EQ(MainMenu::GetPlayerName(), "Host");
  menu.LoadMenu();
  EXPECT_EQ(MainMenu::GetPlayerName(), "Host");
  EXPECT_EQ(platform::PreferenceStore::Default().GetString("PlayerName"), "Stored");
  // The override is a static value, so the test takes it back itself instead of leaving it set.
  MainMenu::NameFromCommandLine = std::nullopt;
}

// The search is for a lower-case ".lwk" anywhere in the path, so "fort.lwk.old" shows the button
// and "FORT.LWK" does not. The null case writes no file at all.
TEST(MainMenu, TheEditButtonShowsOnlyForAFileWhosePathHoldsLowerCaseLwk) {
  struct Case {
    const char* file;
    bool shown;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"fort.lwk", true}, Case{"FORT.LWK", false},
                        Case{"fort.lwk.old", true}, Case{"notes.txt", false}}) {
    // Each case gets its own menu. "FORT.LWK" expects a hidden button right after "fort.lwk"
    // showed it, so a file from one case must not reach the next.
    MenuTestWorld menu;
    // The contents do not matter to the button, which goes by the path and never opens the file.
    if (c.file) menu.WriteMap(c.file, "{}");
    menu.Tap("Canvas/Buttons/MainButtons/Play");
    menu.Tap("Canvas/Buttons/GamemodeSelectionButtons/Building");
    EXPECT_TRUE(menu.Shown("Canvas/Buttons/BuildingModeSelection"));
    EXPECT_FALSE(menu.Shown("Canvas/Buttons/GamemodeSelectionButtons"));
    EXPECT_EQ(menu.Shown("Canvas/Buttons/BuildingModeSelection/Edit"), c.shown) << (c.file ? c.file : "no file");
  }
}

// The entry is an index into the screen's built-in maps, and the selected map is compared with it
// by name. Demolition and Siege start at entry 0, Deathmatch at entry 9.
TEST(MainMenu, ModeButtonsSetTheModeAndPreselectTheirEntry) {
  struct Case {
    const char* button;
    Gamemode mode;
    std::size_t entry;
  };
  for (const Case& c : {Case{"Demolition", Gamemode::Demolition, 0}, Case{"Siege", Gamemode::Siege, 0},
                        Case{"Deathmatch", Gamemode::Deathmatch, 9}}) {
    MenuTestWorld menu;
    menu.Tap("Canvas/Buttons/MainButtons/Play");
    menu.Tap(std::string("Canvas/Buttons/GamemodeSelectionButtons/") + c.button);
    EXPECT_EQ(GamemodeManager::CurrentGamemode.Get(), c.mode) << c.button;
    EXPECT_EQ(MapSelectionScreen::selectedMap.Get().MapName, menu.Screen().Maps[c.entry].MapName) << c.button;
    EXPECT_TRUE(menu.Shown("Canvas/MapSelection/Panel")) << c.button;
    EXPECT_FALSE(menu.Shown("Canvas/Title")) << c.button;
  }
  // Building is checked apart from the table, because its create button leads to the name panel
  // and not straight to the map list.
  MenuTestWorld menu;
  menu.Tap("Canvas/Buttons/MainButtons/Play");
  menu.Tap("Canvas/Buttons/GamemodeSelectionButtons/Building");
  menu.Tap("Canvas/Buttons/BuildingModeSelection/CreateNewMap");
  EXPECT_TRUE(menu.Shown("Canvas/MapCreator/Panel")) << "a new map is named first (map_creator_panel_test.cpp)";
}

// Puts a map in place as if one had just been named, then taps Play. Both the file and the flag
// must be gone once the mode choice shows, or the next match would keep the old map.
TEST(MainMenu, TheModeChoiceForgetsTheCurrentMap) {
  MenuTestWorld menu;
  MapCreator::CurrentSaveFile = std::make_shared<MapSaveFile>("fort");
  MapCreator::MapFirstCreated = true;
  menu.Tap("Canvas/Buttons/MainButtons/Play");
  EXPECT_EQ(MapCreator::CurrentSaveFile.Get(), nullptr);
  EXPECT_FALSE(MapCreator::MapFirstCreated.Get());
  EXPECT_TRUE(menu.Shown("Canvas/Buttons/GamemodeSelectionButtons"));
}

// With an empty name the button answers with a notice and the browser stays closed; with a name
// the same button opens it.
TEST(MainMenu, TheServerBrowserWithoutANameOnlyNotifies) {
  MenuTestWorld menu;
  MainMenu::PlayerName = std::string();
  menu.Tap("Canvas/Buttons/MainButtons/Multiplayer");
  EXPECT_TRUE(menu.Shown("Canvas/NotificationView"));
  EXPECT_EQ(menu.Object("Canvas/NotificationView/Message")->GetComponent<platform::Text>()->text,
            "Please enter your name in the settings tab first");
  EXPECT_FALSE(menu.Shown("Canvas/ServerBrowser/Panel"));

  // Closing the notice brings the menu's buttons back, which the next tap needs.
  menu.Tap("Canvas/NotificationView/Close");
  // Written straight to the static value, past SetNickname, so no length check or storing takes
  // part.
  MainMenu::PlayerName = std::string("Ivan");
  menu.Tap("Canvas/Buttons/MainButtons/Multiplayer");
  EXPECT_TRUE(menu.Shown("Canvas/ServerBrowser/Panel"));
  EXPECT_FALSE(menu.Shown("Canvas/Buttons"));
}

// The capture is created before the menu, so whatever is logged while the scene loads is counted
// too.
TEST(MainMenu, StartsWithTheVersionLineAndTheMainButtonsAndNothingToComplainAbout) {
  platform::LogCapture log;
  MenuTestWorld menu;
  // Warnings and errors are added up, so a single one of either fails the test; the last captured
  // line is printed as a hint to the cause.
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "") + log.Count(platform::LogLevel::Error, ""), 0)
      << (log.Lines().empty() ? "" : log.Lines().back().text);
  EXPECT_EQ(menu.Object("Canvas/Version")->GetComponent<platform::Text>()->text,
            "Version " + std::string(platform::SystemInfo::Version()));
  EXPECT_TRUE(menu.Shown("Canvas/Buttons/MainButtons"));
  EXPECT_FALSE(menu.Shown("Canvas/Buttons/GamemodeSelectionButtons"));
  EXPECT_FALSE(menu.Shown("Canvas/MapSelection/Panel"));
  EXPECT_FALSE(menu.Shown("LoadingScreen/Overlay"));
  EXPECT_EQ(menu.World().FindObjectOfType<StorefrontManager>(), nullptr);
  // Opens the workshop panel and goes back, which must restore the buttons that lead to it.
  menu.Tap("Canvas/Buttons/MainButtons/Workshop");
  EXPECT_TRUE(menu.Shown("Canvas/Workshop/Panel"));
  menu.Tap("Canvas/Workshop/Panel/Back");
  EXPECT_FALSE(menu.Shown("Canvas/Workshop/Panel"));
  EXPECT_TRUE(menu.Shown("Canvas/Buttons"));
}

// Pins the options in their order, since each row is compared with the setting at the same index.
// Adding, removing or moving a setting, or reordering its list of modes, means changing this
// table.
TEST(MainMenu, TheLobbyRoomHoldsTheMatchOptionsWithTheirDefaults) {
  MenuTestWorld menu;
  const LobbySettings& options = *ServerLobbyUi::instance.Get()->gameObject().GetComponent<LobbySettings>();
  struct Case {
    const char* name;
    const char* chosen;
    std::size_t choices;
    std::vector<std::string> modes;
  };
  const Case cases[] = {
      {"Difficulty", "Normal", 4, {"siege", "demolition", "deathmatch"}},
      {"Time", "Day", 2, {"siege", "demolition", "building", "deathmatch"}},
      {"AI navmesh generation", "Off", 2, {"demolition", "building", "deathmatch"}},
      {"Bots", "On", 2, {"deathmatch"}},
      {"Number of bots", "4", 8, {"deathmatch"}},
      {"Bot respawn time", "3 s", 10, {"deathmatch"}},
      {"Explosive", "Allowed", 2, {"deathmatch"}},
  };
  // Stops here when the counts differ, because the loop below indexes the settings by the table's
  // size.
  ASSERT_EQ(options.Settings->size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const LobbySetting& setting = (*options.Settings)[i];
    EXPECT_EQ(setting.SettingName, cases[i].name);
    ASSERT_EQ(setting.Choices.size(), cases[i].choices) << cases[i].name;
    // Choice is an index into Choices, so the expected text is looked up through it: for "Number
    // of bots" it must point at "4" among 8 entries. The size is asserted first, so a list of the
    // wrong length ends the test before the lookup.
    EXPECT_EQ(setting.Choices[static_cast<std::size_t>(setting.Choice)], cases[i].chosen) << cases[i].name;
    EXPECT_EQ(setting.Gamemodes, cases[i].modes) << cases[i].name;
  }
}

}  // namespace
