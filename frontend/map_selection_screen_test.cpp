// The map list: built-in rows, custom map files over a temporary data folder, the icon and scene-name
// look-ups, and the start of a single-player match with its loading overlay.
#include "frontend/map_selection_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "core/networking.h"
#include "frontend/loading_screen.h"
#include "frontend/map_icon_selection.h"
#include "frontend/menu_test_world.h"
#include "frontend/server_lobby_ui.h"
#include "modes/lobby_settings.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/store/test_folder.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;

// The list tests write map files into the temporary folder of a MenuTestWorld, open the list
// through the menu, step a frame and read the rows back. Record supplies the text of a map file
// with one spawn point, and ShownRows turns the rows on show into sorted names. The files have to
// be written before the list is opened or ReadCustomMaps is called, since that is when they are
// read. The selected map, the loading overlay and the session are reached through static
// instances, so the checks read the same state the menu itself uses.
std::string Record(int sceneid, bool siege) {
  MapSaveFile file("fort");
  file.sceneid = sceneid;
  file.SupportsSiege = siege;
  file.spawnPoints.emplace_back(platform::Vector3(1, 2, 3));
  return file.Serialize();
}

// Hidden rows and rows marked for destruction can still be children of the list, so both are
// filtered out here. ChildCount has no such filter and counts them too.
std::vector<std::string> ShownRows(const MapSelectionScreen& screen, bool custom) {
  std::vector<std::string> names;
  for (platform::Transform* child : screen.MaplistParent->Children()) {
    const auto* row = child->gameObject().GetComponent<MapIconSelection>();
    if (row && !child->gameObject().IsBeingDestroyed() && child->gameObject().ActiveSelf() && row->mapRef.Custom == custom) {
      names.push_back(row->mapRef.MapName);
    }
  }
  // Custom rows follow the folder's order, which is not fixed, so the names are sorted. The
  // comparison is by byte, which puts capitals first: "Upper.LWK" comes before "my.old", and
  // expected lists must be written that way.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MapSelection, BuiltInRowsStandInReverseOrderAndTheFirstEntryIsSelected) {
  MenuTestWorld menu;
  MapSelectionScreen& screen = menu.Screen();
  ASSERT_EQ(screen.Maps.size(), 10u);
  ASSERT_EQ(screen.MaplistParent->ChildCount(), 10);
  // Only the two ends are compared: the row at index 0 must carry the last of the ten built-in
  // maps.
  EXPECT_EQ(screen.MaplistParent->GetChild(0)->gameObject().GetComponent<MapIconSelection>()->mapRef.MapName,
            screen.Maps.back().MapName);
  EXPECT_EQ(MapSelectionScreen::selectedMap.Get().MapName, screen.Maps.front().MapName);
  EXPECT_EQ(screen.SelectedMapNameText->text, screen.Maps.front().MapName);
  EXPECT_EQ(screen.SelectedMapIcon->sprite, screen.Maps.front().MapIcon);
  EXPECT_FALSE(MapSelectionScreen::PlayingOnCustomMap.Get());
}

TEST(MapSelection, ListsTheCustomFilesThatSuitTheModeAndSkipsTheBadOnes) {
  MenuTestWorld menu;
  // These two names pin the handling of the extension. "Upper.LWK" is accepted but keeps its
  // ending in the list, while "my.lwk.old" loses the ".lwk" in its middle and shows as "my.old".
  // The second record does not support Siege, so it is missing from that case alone.
  menu.WriteMap("Upper.LWK", Record(5, true));
  menu.WriteMap("my.lwk.old", Record(1, false));
  menu.WriteMap("notes.txt", Record(1, true));
  menu.WriteMap("broken.lwk", "{\"sceneid\": ");
  menu.WriteMap("list.lwk", "[1, 2]");
  menu.WriteMap("typed.lwk", "{\"sceneid\": \"five\"}");
  menu.WriteMap("menu.lwk", Record(0, true));
  menu.WriteMap("far.lwk", Record(99, true));
  struct Case {
    Gamemode mode;
    std::vector<std::string> listed;
  };
  for (const Case& c : {Case{Gamemode::Demolition, {"Upper.LWK", "my.old"}}, Case{Gamemode::Siege, {"Upper.LWK"}},
                        Case{Gamemode::Deathmatch, {"Upper.LWK", "my.old"}}}) {
    // A capture for each opening starts the count afresh, so the five bad files must be logged
    // again every time the list is opened.
    platform::LogCapture log;
    menu.Menu().OpenMapSelectionScreen(c.mode, true, false);
    menu.Frames(1);
    EXPECT_EQ(ShownRows(menu.Screen(), true), c.listed) << GamemodeManager::GamemodeName(c.mode);
    EXPECT_EQ(log.Count(platform::LogLevel::Error, ".lwk"), 5);
    for (const char* bad : {"broken.lwk", "list.lwk", "typed.lwk", "menu.lwk", "far.lwk"}) {
      EXPECT_EQ(log.Count(platform::LogLevel::Error, (MapCreator::GetMapsFolder() / bad).string()), 1) << bad;
    }
    // The three are typed.lwk and menu.lwk, whose scene index comes out as 0, and far.lwk with 99.
    // The other two, broken.lwk and list.lwk, fail before any level is looked up.
    EXPECT_EQ(log.Count("names no level"), 3) << "a sceneid given as text reads 0";
  }
  const auto custom = MapSelectionScreen::ReadCustomMaps(MapCreator::GetMapsFolder(), Gamemode::Demolition,
                                                         menu.Screen().Maps);
  ASSERT_EQ(custom.size(), 2u);
  // Either file may come first in the folder's order, so the entry is picked by name.
  const Map& upper = custom[0].MapName == "Upper.LWK" ? custom[0] : custom[1];
  EXPECT_EQ(upper.MapSceneId, 5);
  EXPECT_TRUE(upper.Custom);
  EXPECT_EQ(upper.MapIcon, "");
  ASSERT_NE(upper.saveFile, nullptr);
  EXPECT_EQ(upper.saveFile->spawnPoints.size(), 1u);
}

TEST(MapSelection, HostileFilesAreRefusedWithOneLineEachAndTheGoodFilesBesideThemStillListed) {
  MenuTestWorld menu;
  // Each entry is wrong in its own way. Those with "sceneid":5 name a real level, so only the
  // other defect can refuse them: over.lwk, for example, is valid JSON padded with spaces to
  // 16777229 bytes, 13 more than 16 MiB. The two deep files nest 100000 brackets, which would cost
  // a recursive reader that many nested calls.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"empty.lwk", ""},
      {"bom-only.lwk", "\xEF\xBB\xBF"},
      {"bad-utf8.lwk", "{\"FileName\":\"\xC3\x28\"}"},
      {"truncated.lwk", Record(5, true).substr(0, 40)},
      {"garbage.lwk", Record(5, true) + "}"},
      {"string.lwk", "\"fort\""},
      {"object-blocks.lwk", "{\"blockSaves\":{}}"},
      {"null-spawns.lwk", "{\"spawnPoints\":null}"},
      {"deep.lwk", "{\"blockSaves\":" + std::string(100000, '[') + std::string(100000, ']') + "}"},
      {"deep-unknown.lwk", "{\"other\":" + std::string(100000, '[') + std::string(100000, ']') + "}"},
      {"huge-number.lwk", "{\"sceneid\":5,\"sunIntensity\":1e400}"},
      {"nan.lwk", "{\"sceneid\":NaN}"},
      {"over.lwk", "{\"sceneid\":5" + std::string(16u * 1024 * 1024, ' ') + "}"}};
  for (const auto& [name, text] : refused) menu.WriteMap(name, text);
  menu.WriteMap("good.lwk", Record(5, true));
  std::string outside = Record(6, true);
  // The six characters replaced are the word fort with its two quotes, so the text stays valid
  // JSON. If Record used another name, find would return npos and replace would throw.
  outside.replace(outside.find("\"fort\""), 6, "\"../../x\"");
  menu.WriteMap("renamed.lwk", outside);
  platform::LogCapture log;
  const auto custom = MapSelectionScreen::ReadCustomMaps(MapCreator::GetMapsFolder(), Gamemode::Siege, menu.Screen().Maps);
  ASSERT_EQ(custom.size(), 2u);
  const Map& renamed = custom[0].MapName == "renamed" ? custom[0] : custom[1];
  EXPECT_EQ(renamed.saveFile->FileName, "renamed") << "a stored name leading out of the folder is the file's own";
  EXPECT_EQ(log.Count(platform::LogLevel::Error, ""), static_cast<int>(refused.size()));
  for (const auto& [name, text] : refused) {
    EXPECT_EQ(log.Count(platform::LogLevel::Error, (MapCreator::GetMapsFolder() / name).string()), 1) << name;
  }
}

TEST(MapSelection, ReopeningReplacesTheCustomRowsAndShowsTheModesBuiltInMaps) {
  MenuTestWorld menu;
  menu.WriteMap("a.lwk", Record(5, true));
  menu.WriteMap("b.lwk", Record(6, true));
  // Three openings with two files would leave six custom rows if the earlier ones were not
  // removed.
  for (int opening = 0; opening < 3; ++opening) {
    menu.Menu().OpenMapSelectionScreen(Gamemode::Siege, true, false);
    menu.Frames(1);
  }
  EXPECT_EQ(ShownRows(menu.Screen(), true), (std::vector<std::string>{"a", "b"}));
  std::vector<std::string> siege;
  for (const Map& map : menu.Screen().Maps) {
    if (map.gm_Siege) siege.push_back(map.MapName);
  }
  std::sort(siege.begin(), siege.end());
  EXPECT_EQ(ShownRows(menu.Screen(), false), siege);
  // Ten built-in rows plus two custom ones: built-in maps that do not suit the mode are hidden and
  // stay in the list, while old custom rows must really be gone.
  EXPECT_EQ(menu.Screen().MaplistParent->ChildCount(), 12);
}

TEST(MapSelection, TheEditListSelectsTheFirstCustomMapOrNothing) {
  MenuTestWorld menu;
  menu.Menu().OpenBuildingModeEdit();
  menu.Frames(1);
  EXPECT_TRUE(ShownRows(menu.Screen(), false).empty());
  EXPECT_EQ(MapSelectionScreen::selectedMap.Get().MapSceneId, 0);
  EXPECT_EQ(menu.Screen().SelectedMapNameText->text, "");
  menu.Screen().OnPlayButtonPressed();
  // A start loads its level after one second, so 1.5 seconds is long enough for a wrongly started
  // match to show itself.
  menu.Seconds(1.5f);
  EXPECT_EQ(Networking::instance.Get().Get(), nullptr) << "Play started a match without a map";
  EXPECT_EQ(menu.World().ActiveScene().name, "MainMenu");

  // The record does not support Siege and is listed all the same, since editing does not depend on
  // that flag.
  menu.WriteMap("fort.lwk", Record(6, false));
  menu.Menu().OpenBuildingModeEdit();
  menu.Frames(1);
  EXPECT_EQ(MapSelectionScreen::selectedMap.Get().MapName, "fort");
  EXPECT_TRUE(MapSelectionScreen::selectedMap.Get().Custom);
}

TEST(MapSelection, NameFromIndexCutsThePathAtItsLastDot) {
  platform::TestFolder content;
  std::filesystem::create_directories(content / "scenes");
  std::ofstream(content / "scenes" / "index.json") << R"({"scenes": ["MainMenu", "Level.v2", "a.b.c", "Plain"]})";
  const std::filesystem::path root = platform::Content::Root();
  // The content root and its cache are shared by the whole process. The cache is cleared after
  // each change of root, so that no index read from the other folder is used.
  platform::Content::SetRoot(content.Path());
  platform::Content::ClearCache();
  struct Case {
    int index;
    const char* name;
  };
  // Names with dots of their own must come back whole: a cut at the first dot would turn
  // "Level.v2" into "Level". Index 4 is one past the last scene and -1 lies before the first; both
  // give an empty name.
  for (const Case& c : {Case{0, "MainMenu"}, Case{1, "Level.v2"}, Case{2, "a.b.c"}, Case{3, "Plain"}, Case{4, ""},
                        Case{-1, ""}}) {
    EXPECT_EQ(ServerLobbyUi::NameFromIndex(c.index), c.name) << c.index;
  }
  // Later tests load their scenes from the real root, so it has to be put back. The checks above
  // use EXPECT, which lets the test go on to this line after a mismatch.
  platform::Content::SetRoot(root);
  platform::Content::ClearCache();
}

TEST(MapSelection, GetMapIconFindsABuiltInNameExactlyElseTheCustomIcon) {
  MenuTestWorld menu;
  const Map& first = menu.Screen().Maps.front();
  struct Case {
    std::string name;
    std::string icon;
  };
  // The lower-case form of a real name must miss, which shows that the comparison respects case.
  for (const Case& c : {Case{first.MapName, first.MapIcon}, Case{platform::text::ToLower(first.MapName), menu.Screen().CustomMapIcon},
                        Case{"No such map", menu.Screen().CustomMapIcon}, Case{"", menu.Screen().CustomMapIcon}}) {
    EXPECT_EQ(MapSelectionScreen::GetMapIcon(c.name), c.icon) << c.name;
  }
  // Without this, a look-up that returned nothing at all would pass the three fallback cases.
  EXPECT_FALSE(menu.Screen().CustomMapIcon.empty());
}

TEST(MapSelection, PlayLoadsTheLevelOneSecondLaterBehindTheOverlayAndCannotBePressedTwice) {
  MenuTestWorld menu;
  menu.Menu().OpenBuildingMode();
  menu.Frames(1);
  const Map chosen = MapSelectionScreen::selectedMap.Get();
  LobbySettings* options = ServerLobbyUi::instance.Get()->gameObject().GetComponent<LobbySettings>();
  menu.Tap("Canvas/MapSelection/Panel/Play");
  EXPECT_EQ(LobbySettings::settinsGlobal.Get(), options->Settings);
  EXPECT_TRUE(Networking::RunningSingleplayer.Get());
  EXPECT_TRUE(ServerLobbyUi::GameStarted.Get());
  EXPECT_TRUE(Networking::isHost());
  EXPECT_TRUE(LoadingScreen::instance.Get()->Showing());
  // The overlay is already up, so this second tap must not create another Networking object.
  menu.Tap("Canvas/MapSelection/Panel/Play");
  EXPECT_EQ(menu.World().FindObjectsOfType<Networking>().size(), 1u);
  // Each tap steps two frames of 0.02 seconds, so at most 0.08 + 0.7 = 0.78 seconds have passed
  // since the start and the menu must still be active. The further 0.5 seconds bring it to about
  // 1.28, past the one-second delay.
  menu.Seconds(0.7f);
  EXPECT_EQ(menu.World().ActiveScene().name, "MainMenu");
  menu.Seconds(0.5f);
  EXPECT_EQ(menu.World().ActiveScene().name, ServerLobbyUi::NameFromIndex(chosen.MapSceneId));
  menu.Frames(2);
  EXPECT_FALSE(LoadingScreen::instance.Get()->Showing());
  EXPECT_EQ(menu.World().FindObjectsOfType<LoadingScreen>().size(), 1u);
}

TEST(MapSelection, ASecondLoadingScreenRemovesItself) {
  MenuTestWorld menu;
  LoadingScreen* first = LoadingScreen::instance.Get().Get();
  // The fixture has already loaded the menu once, so these are its second and third loads. The
  // first overlay must survive both and remain the only one.
  menu.LoadMenu();
  menu.LoadMenu();
  EXPECT_EQ(LoadingScreen::instance.Get().Get(), first);
  EXPECT_EQ(menu.World().FindObjectsOfType<LoadingScreen>(true).size(), 1u);
}

TEST(MapSelection, ABuildingStartGivesANewMapTheLevelAndKeepsItsRecord) {
  MenuTestWorld menu;
  auto made = std::make_shared<MapSaveFile>("fresh");
  MapCreator::CurrentSaveFile = made;
  MapCreator::MapFirstCreated = true;
  menu.Menu().OpenBuildingMode();
  // Opening the mode makes its own selection, so this call has to come after it. Entry 6 is not
  // one the menu preselects, so its scene index can reach the record only through this choice.
  menu.Screen().OnMapSelected(menu.Screen().Maps[6]);
  menu.Screen().OnPlayButtonPressed();
  menu.Frames(1);
  // Comparing the pointers shows that the record is filled in place and not replaced. Only one
  // frame has passed, so this happens at the press and not when the level loads.
  EXPECT_EQ(MapCreator::CurrentSaveFile.Get(), made);
  EXPECT_EQ(made->sceneid, menu.Screen().Maps[6].MapSceneId);
}

}  // namespace
