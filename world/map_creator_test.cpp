// Map names and paths: the lengths a new map may have (in UTF-16 units, so Cyrillic counts as
// letters), the characters refused on every platform, an extensionless file of the same name, and
// the current map's file path.
#include "world/map_creator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/store/test_folder.h"
#include "world/map_name.h"

namespace {

// Used to build names of an exact letter count, where one piece may be several bytes.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// "Л" is two bytes in UTF-8 but one UTF-16 unit, so twenty of them (40 bytes) pass, while "Лв" is
// refused at two units although it is four bytes long.
TEST(MapName, ANewMapTakesThreeToTwentyLettersInAnyScript) {
  struct Case {
    std::string name;
    bool allowed;
  };
  for (const Case& c : {Case{"ab", false}, Case{"abc", true}, Case{Repeat("a", 20), true}, Case{Repeat("a", 21), false},
                        Case{"Лв", false}, Case{"Лев", true}, Case{Repeat("Л", 20), true}, Case{Repeat("Л", 21), false}}) {
    EXPECT_EQ(map_name::Allowed(c.name), c.allowed) << c.name;
  }
}

TEST(MapCreator, NameValidRefusesForbiddenCharactersAndAnExtensionlessFileOfThatName) {
  platform::TestFolder data;
  platform::ScopedEnv env("RUBBLE_DATA_DIR", data.Path().string());
  EXPECT_TRUE(MapCreator::NameValid("Fort"));
  EXPECT_TRUE(MapCreator::NameValid("Крепость 2"));
  EXPECT_FALSE(MapCreator::NameValid(""));
  // The literals are split after a hex escape because "\x7fb" would be read as one longer escape.
  // The last three hold DEL, the control character U+0085 and a byte that is not UTF-8.
  for (const char* bad : {"a<b", "a>b", "a:b", "a\"b", "a/b", "a\\b", "a|b", "a?b", "a*b", "a\tb", "a\x7f" "b",
                          "a\xc2\x85" "b", "a\xff" "b"}) {
    EXPECT_FALSE(MapCreator::NameValid(bad)) << bad;
  }
  // The explicit length keeps the zero byte inside the name; a plain literal would end at "a".
  EXPECT_FALSE(MapCreator::NameValid(std::string("a\0b", 3)));

  // The temporary stream creates the file and closes it at the end of the statement, so it exists
  // before the checks below.
  std::ofstream(MapCreator::GetMapsFolder() / "Fort") << "";
  std::ofstream(MapCreator::GetMapsFolder() / "Keep.lwk") << "{}";
  EXPECT_FALSE(MapCreator::NameValid("Fort")) << "an extensionless file of exactly that name";
  EXPECT_TRUE(MapCreator::NameValid("Keep")) << "the same name with the extension is the name panel's own check";
}

TEST(MapCreator, TheCurrentMapIsSavedInTheMapsFolderUnderItsName) {
  platform::TestFolder data;
  platform::ScopedEnv env("RUBBLE_DATA_DIR", data.Path().string());
  MapCreator::CurrentSaveFile = nullptr;
  EXPECT_TRUE(MapCreator::GetCurrentMapSavePath().empty());
  MapCreator::CurrentSaveFile = std::make_shared<MapSaveFile>("Лесной форт");
  EXPECT_EQ(MapCreator::GetCurrentMapSavePath(), MapCreator::GetMapsFolder() / "Лесной форт.lwk");
  // The current map is static and would outlast this test, so it is cleared again.
  MapCreator::CurrentSaveFile = nullptr;
}

}  // namespace
