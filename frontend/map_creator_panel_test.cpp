// The name panel of a new map in the menu: the create button opens it, each bad name shows its line,
// a good one becomes the current map and opens the Building list, cancel returns to the Building
// choice, and the menu scene's load clears the current map.
#include <gtest/gtest.h>

#include <string>

#include "frontend/menu_test_world.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace {

// Every test starts from a fresh menu scene. The helpers look their objects up by path at each
// call, so they hold no pointer across a scene load.
struct MapCreatorPanel : ::testing::Test {
  MenuTestWorld menu;

  MapCreator& Creator() { return *menu.Object("Canvas/MapCreator")->GetComponent<MapCreator>(); }
  std::string Error() { return menu.Object("Canvas/MapCreator/Panel/ErrorText")->GetComponent<platform::Text>()->text; }
  // Walks the same buttons a player would use, since the panel is reached through the Building
  // choice.
  void Open() {
    menu.Tap("Canvas/Buttons/MainButtons/Play");
    menu.Tap("Canvas/Buttons/GamemodeSelectionButtons/Building");
    menu.Tap("Canvas/Buttons/BuildingModeSelection/CreateNewMap");
  }
  // Sets the field's text directly, without simulating key presses.
  void Type(const std::string& name) { Creator().MapName->SetText(name); }
};

// The panel starts hidden, replaces the menu's buttons when opened and shows the folder exactly as
// GetMapsFolder gives it.
TEST_F(MapCreatorPanel, TheCreateButtonOpensThePanelWithTheMapsFolder) {
  EXPECT_FALSE(menu.Shown("Canvas/MapCreator/Panel"));
  Open();
  EXPECT_TRUE(menu.Shown("Canvas/MapCreator/Panel"));
  EXPECT_FALSE(menu.Shown("Canvas/Buttons"));
  const std::string folder = menu.Object("Canvas/MapCreator/Panel/MapsFolderText")->GetComponent<platform::Text>()->text;
  EXPECT_EQ(folder, "Maps folder location: " + MapCreator::GetMapsFolder().string());
}

// Each bad name must leave the panel open and no current map. Length is checked before symbols:
// the name with slashes has 11 letters and 10 slashes, 21 characters, and is reported as too long,
// while "a/b" has an allowed length and is reported for its symbol. "Лв" is two letters in four
// bytes, so a count of bytes would not find it too short.
TEST_F(MapCreatorPanel, EachBadNameShowsItsLineAndTheFirstProblemWins) {
  menu.WriteMap("Fort.lwk", "{}");
  // A file named exactly like the typed name, without an extension, gives the line about symbols;
  // "Fort" meets "Fort.lwk" and gives the line about an existing map.
  menu.WriteMap("Keep", "");
  Open();
  struct Case {
    std::string name;
    std::string line;
  };
  for (const Case& c : {Case{"ab", "The name is too short!"}, Case{"Лв", "The name is too short!"},
                        Case{std::string(21, 'a'), "The name is too long!"},
                        Case{"a/b/c/d/e/f/g/h/i/j/k", "The name is too long!"}, Case{"a/b", "Name contains invalid symbols!"},
                        Case{"a?b", "Name contains invalid symbols!"}, Case{"Keep", "Name contains invalid symbols!"},
                        Case{"Fort", "Map with same name already exists!"}}) {
    Type(c.name);
    menu.Tap("Canvas/MapCreator/Panel/Create");
    EXPECT_EQ(Error(), c.line) << c.name;
    EXPECT_TRUE(menu.Shown("Canvas/MapCreator/Panel")) << c.name;
    EXPECT_EQ(MapCreator::CurrentSaveFile.Get(), nullptr) << c.name;
  }
}

// The name has the greatest accepted length, 20 characters, and takes 35 bytes in UTF-8, so the
// limit must count characters. Spaces and digits are allowed in it.
TEST_F(MapCreatorPanel, AGoodNameBecomesTheCurrentMapAndOpensTheBuildingLevels) {
  Open();
  const std::string name = "Лесной форт у реки 1";  // 20 letters
  Type(name);
  menu.Tap("Canvas/MapCreator/Panel/Create");
  // An assertion, because the next line dereferences the file; a refusal prints the panel's error
  // line.
  ASSERT_NE(MapCreator::CurrentSaveFile.Get(), nullptr) << Error();
  EXPECT_EQ(MapCreator::CurrentSaveFile.Get()->FileName, name);
  EXPECT_TRUE(MapCreator::MapFirstCreated.Get());
  EXPECT_FALSE(menu.Shown("Canvas/MapCreator/Panel"));
  EXPECT_EQ(GamemodeManager::CurrentGamemode.Get(), GamemodeManager::Gamemode::Building);
  // Entry 5 is the one preselected for Building.
  EXPECT_EQ(MapSelectionScreen::selectedMap.Get().MapName, menu.Screen().Maps[5].MapName);
  EXPECT_FALSE(std::filesystem::exists(MapCreator::GetMapsFolder() / (name + ".lwk"))) << "nothing is written yet";

  menu.LoadMenu();
  EXPECT_EQ(MapCreator::CurrentSaveFile.Get(), nullptr) << "the menu scene's load clears the current map";
}

// Cancelling goes back one step, to the Building choice and not to the main buttons, and leaves no
// current map.
TEST_F(MapCreatorPanel, CancelReturnsToTheBuildingChoice) {
  Open();
  menu.Tap("Canvas/MapCreator/Panel/Cancel");
  EXPECT_FALSE(menu.Shown("Canvas/MapCreator/Panel"));
  EXPECT_TRUE(menu.Shown("Canvas/Buttons/BuildingModeSelection"));
  EXPECT_EQ(MapCreator::CurrentSaveFile.Get(), nullptr);
}

}  // namespace
