// The server browser's list without the lobby service: the rows' order and filter, and what one row
// shows of the lobby it lists.
#include "frontend/server_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/language_manager.h"
#include "core/networking.h"
#include "platform/net/network_manager.h"
#include "platform/store/preference_store.h"
#include "frontend/menu_test_world.h"
#include "platform/app/system_info.h"

namespace {

struct Lobby {
  std::string name;
  bool locked = false;
};

// Rows are put straight into AddServerToUi, so no query or service takes part. Each test gets a
// fresh fixture, and with it a new menu world and ids counted from 0.
class ServerBrowserTest : public ::testing::Test {
 protected:
  ServerBrowser& Browser() const { return *ServerBrowser::instance.Get(); }
  void Add(const std::string& name, bool locked = false, const std::string& players = "1",
           const std::string& version = std::string(platform::SystemInfo::Version()),
           const std::string& platformNumber = "2") {
    // The id records the order of adding, which lets a test tell rows with equal names apart: the
    // sixth lobby added is "id-5".
    Browser().AddServerToUi("id-" + std::to_string(added_++), name, "Owner of " + name, "", "Meadow", players, locked ? "1" : "0", "",
                            "Demolition", version, platformNumber);
  }
  // The names of the rows shown, top to bottom.
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    // Children come in sibling order and hidden ones are skipped, so the result shows both the
    // order and the filter of ReSort.
    for (platform::Transform* child : Browser().ServerListParent->Children()) {
      if (!child->gameObject().ActiveSelf()) continue;
      names.push_back(child->gameObject().GetComponent<ServerUi>()->LobbyName->text);
    }
    return names;
  }
  // The index counts in display order, after sorting, and not in the order of adding.
  ServerUi& Row(int index) const { return *Browser().Servers.at(index).UiInstance->GetComponent<ServerUi>(); }

  MenuTestWorld menu_;
  int added_ = 0;
};

TEST_F(ServerBrowserTest, RowsGoInNameOrderAndTheSearchAndTheToggleFilterThem) {
  // In the service's order: newest first.
  const std::vector<Lobby> lobbies = {{"bravo"}, {"Alpha"}, {"Дом", true}, {"alpha", true}, {"Bravo"}, {"bravo"},
                                      {"Дача"}, {"Zulu", true}};
  for (const Lobby& lobby : lobbies) Add(lobby.name, lobby.locked);
  ASSERT_EQ(Browser().Servers.size(), lobbies.size());

  // The order is that of bytes: "Zulu" precedes "alpha", and the Cyrillic names follow all the
  // Latin ones. The searches show that a match may lie inside a name ("lu" in "Zulu"), that case
  // is ignored in Cyrillic too ("дО" finds "Дом"), and that both filters apply together: "Д" with
  // locked lobbies hidden leaves "Дача".
  const struct {
    const char* search;
    bool hideLocked;
    std::vector<std::string> shown;
  } cases[] = {
      {"", false, {"Alpha", "Bravo", "Zulu", "alpha", "bravo", "bravo", "Дача", "Дом"}},
      {"", true, {"Alpha", "Bravo", "bravo", "bravo", "Дача"}},
      {"ALPH", false, {"Alpha", "alpha"}},
      {"lu", false, {"Zulu"}},
      {"дО", false, {"Дом"}},
      {"Д", true, {"Дача"}},
      {"alpha", true, {"Alpha"}},
      {"nothing", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("search \"") + c.search + "\", hide locked " + (c.hideLocked ? "on" : "off"));
    // Each change runs the order and filter on its own.
    Browser().SearchField->SetText(c.search);
    Browser().hideLocked->SetIsOn(c.hideLocked);
    EXPECT_EQ(Shown(), c.shown);
  }
  // A stable sort: of the equal names, the one the service listed first stays first.
  Browser().SearchField->SetText("");
  Browser().hideLocked->SetIsOn(false);
  // Alpha, Bravo, Zulu and alpha take rows 0 to 3, so the two lobbies named "bravo" are rows 4 and
  // 5. They were added first and sixth, hence "id-0" above "id-5".
  for (const auto& [row, id] : {std::pair{4, "id-0"}, std::pair{5, "id-5"}}) {
    EXPECT_EQ(Browser().Servers[row].Name, "bravo");
    EXPECT_EQ(Browser().Servers[row].UiInstance.Get(), &Browser().ServerListParent->GetChild(row)->gameObject());
    EXPECT_EQ(Browser().Servers[row].UiInstance->GetComponent<ServerUi>()->id, id);
  }
}

TEST_F(ServerBrowserTest, ARowShowsTheLobbyItLists) {
  // Takes the colour from a row with our own version, which a row is expected to keep unless its
  // version differs.
  const platform::Color templateColour = [&] {
    Add("Template");
    return Row(0).Version->color;
  }();
  const std::string ours(platform::SystemInfo::Version());
  // Platform numbers count from 1 and icons from 0: "1" shows icon 0 and "2" shows icon 1. "3" has
  // no icon, and neither has "0", an empty text or one that is no number.
  const struct {
    const char* what;
    std::string players, version, platformNumber;
    std::string shownPlayers, shownVersion;
    bool red;
    int icon;  // the platform icon's index, or -1 for none
  } cases[] = {
      {"our version", "3", ours, "2", "3/8", "v" + ours, false, 1},
      {"another version", "1", "0.0.1", "2", "1/8", "v0.0.1", true, 1},
      {"platform 1", "1", ours, "1", "1/8", "v" + ours, false, 0},
      {"platform empty", "1", ours, "", "1/8", "v" + ours, false, -1},
      {"platform 0, as a missing one reads", "1", ours, "0", "1/8", "v" + ours, false, -1},
      {"platform beyond the icons", "1", ours, "3", "1/8", "v" + ours, false, -1},
      {"platform no number", "1", ours, "x", "1/8", "v" + ours, false, -1},
      {"players no number", "many", ours, "2", "many/8", "v" + ours, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Loading the menu again gives each case an empty list, so Row(0) is the row just added.
    menu_.LoadMenu();
    Add("Lobby", false, c.players, c.version, c.platformNumber);
    ServerUi& row = Row(0);
    EXPECT_EQ(row.Players->text, c.shownPlayers);
    // The record turns "many" into 0, while the row's label above keeps the text as "many/8".
    EXPECT_EQ(Browser().Servers[0].players, c.players == "3" ? 3 : c.players == "1" ? 1 : 0);
    EXPECT_EQ(row.Version->text, c.shownVersion);
    EXPECT_EQ(row.Version->color, c.red ? (platform::Color{1, 0, 0, 1}) : templateColour);
    if (c.icon < 0) {
      EXPECT_EQ(row.PlatformIcon->sprite, "");
      // Without an icon the image is fully transparent as well as empty.
      EXPECT_EQ(row.PlatformIcon->color.a, 0);
    } else {
      EXPECT_EQ(row.PlatformIcon->sprite, row.PlatformIcons.at(c.icon));
      EXPECT_EQ(row.PlatformIcon->color, (platform::Color{1, 1, 1, 1}));
    }
  }
}

TEST_F(ServerBrowserTest, ALobbyWithoutItsDataIsListedWithThoseColumnsEmpty) {
  // The values ListLobbies would pass for a locked lobby with no players and no data entries:
  // empty texts, and "0" for the missing platform.
  Browser().AddServerToUi("id", "Bare", "", "", "", "0", "1", "", "", "", "0");
  ServerUi& row = Row(0);
  EXPECT_EQ(row.LobbyName->text, "Bare");
  EXPECT_EQ(row.OwnerName->text, "");
  EXPECT_EQ(row.Map->text, "");
  EXPECT_EQ(row.Gamemode->text, "");
  // The prefix is written even when there is no version behind it.
  EXPECT_EQ(row.Version->text, "v");
  EXPECT_TRUE(row.locked);
  EXPECT_TRUE(row.lockImg->ActiveSelf());
  EXPECT_EQ(row.id, "id");
}

TEST_F(ServerBrowserTest, ChoosingALobbyStopsTheSessionAndShowsTheRowsTextsInRussianToo) {
  // As the settings' language row does it: stored first, since changing the language rebuilds the rows
  // from what is stored.
  platform::PreferenceStore::Default().SetInt("language", 1);
  LanguageManager::ChangeLanguage(1);
  Add("Крепость", true, "3");
  Networking::RunningSingleplayer = true;
  // Creates the session that OnServerChosen finds through Networking::instance and has to stop.
  ASSERT_NE(platform::Content::Instantiate(menu_.World(), "Network/Networking"), nullptr);
  Networking::StartServer();
  ASSERT_TRUE(platform::NetworkManager::Singleton()->IsListening());
  Row(0).OnClicked();
  // The window's texts were written at the click, so they are still Russian in the checks below
  // although the language is set back here.
  platform::PreferenceStore::Default().SetInt("language", 0);
  LanguageManager::ChangeLanguage(0);
  EXPECT_FALSE(platform::NetworkManager::Singleton()->IsListening());
  // The stopped session's object needs a frame to go away.
  menu_.Frames(1);
  EXPECT_EQ(Networking::instance.Get().Get(), nullptr);
  ServerBrowser& browser = Browser();
  EXPECT_TRUE(browser.ServerInfo->ActiveSelf());
  EXPECT_FALSE(menu_.Shown("Canvas/ServerBrowser/Panel"));
  EXPECT_EQ(browser.LobbyName->text, "Крепость");
  EXPECT_EQ(browser.OwnerName->text, "Владелец: Owner of Крепость");
  // The mode is translated along with its label, while the owner and the map keep the text of the
  // row.
  EXPECT_EQ(browser.Gamemode->text, "Режим игры: " + LanguageManager::RussianLanguage().at("demolition"));
  EXPECT_EQ(browser.MapName->text, "Карта: Meadow");
  // The row was given "3"; the window copies the row's finished label, which already reads "3/8".
  EXPECT_EQ(browser.PlayerCount->text, "Игроки: 3/8");
  EXPECT_EQ(browser.MapIcon->sprite, "textures/Icons/Maps/Meadow.png");
  EXPECT_TRUE(browser.hasPasswordText->ActiveSelf());
  EXPECT_TRUE(browser.passwordField->gameObject().ActiveSelf());
  EXPECT_EQ(browser.chosenServer.Get(), &Row(0));
}

}  // namespace
