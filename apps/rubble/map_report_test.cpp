// The headless map report over the shipped maps and over hostile files: a refused file gives its one
// reason and status 3 without loading anything, an accepted one loads its level with every skip
// named, and nothing is written outside the report's own temporary folder.
#include "apps/rubble/map_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/object/content.h"
#include "platform/store/files.h"
#include "platform/store/test_folder.h"

namespace {

using nlohmann::json;

class MapReportTest : public ::testing::Test {
 protected:
  // The report on a file holding `text`; the status is kept in `status`.
  json Report(const std::string& text, GamemodeManager::Gamemode mode = GamemodeManager::Gamemode::Building) {
    const std::filesystem::path file = files / "hostile.lwk";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // report opens the file. Binary mode keeps the byte count exact.
    std::ofstream(file, std::ios::binary) << text;
    return ReportOn(file, mode);
  }
  json ReportOn(const std::filesystem::path& file, GamemodeManager::Gamemode mode) {
    std::ostringstream out;
    status = RunMapReport(file, mode, out);
    // With exceptions turned off, broken output becomes a discarded value, so the check below
    // fails showing the raw text instead of the parser throwing.
    const json report = json::parse(out.str(), nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << out.str();
    EXPECT_TRUE(platform::ListFiles(data.Path()).empty()) << "the player's data folder is left alone";
    return report;
  }

  platform::TestFolder files;
  platform::TestFolder data;
  // Its initializer reads `data`, so it must stay declared after that folder; it is also destroyed
  // before it.
  platform::ScopedEnv dataEnv{"RUBBLE_DATA_DIR", data.Path().string()};
  // Equals none of the three exit statuses until a report has run.
  int status = -1;
};

TEST_F(MapReportTest, TheShippedMapsLoadWholeOnTheirLevels) {
  const std::filesystem::path maps = platform::Content::Root() / "maps";
  json house = ReportOn(maps / "House.lwk", GamemodeManager::Gamemode::Building);
  EXPECT_EQ(status, kMapReportLoaded) << house.dump(1);
  EXPECT_EQ(house["name"], "House");
  EXPECT_EQ(house["level"], "Flatlands");
  EXPECT_EQ(house["blocks"], house["records"]);
  EXPECT_TRUE(house["skipped"].empty()) << house["skipped"].dump(1);
  EXPECT_EQ(house["spawnPoints"], 2);
  EXPECT_EQ(house["SupportsSiege"], false);
  EXPECT_EQ(house["structures"], 20) << "every block but the two spawn markers";
  EXPECT_GT(house["navmeshTiles"].get<int>(), 0);

  json yard = ReportOn(maps / "Yard.lwk", GamemodeManager::Gamemode::Siege);
  EXPECT_EQ(status, kMapReportLoaded) << yard.dump(1);
  EXPECT_EQ(yard["mode"], "Siege");
  EXPECT_EQ(yard["level"], "Meadow");
  EXPECT_EQ(yard["blocks"], yard["records"]);
  EXPECT_EQ(yard["SupportsSiege"], true);
}

TEST_F(MapReportTest, ARefusedFileGivesItsReasonAndStatusThree) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // The balanced brackets keep this well-formed JSON, so depth and not syntax has to be the reason
  // given.
  const std::string deep = "{\"blockSaves\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Spaces are legal between JSON tokens, so size alone can refuse this text: 15 bytes before them
  // and one after put it 16 bytes over 16 * 1024 * 1024.
  const std::string over = "{\"FileName\":\"x\"" + std::string(16u * 1024 * 1024, ' ') + "}";
  // Text that fails in parsing is expected to name a byte, and that includes 1e400, which is too
  // large for a double. Well-formed text is refused for its shape, depth, size or level; the
  // string "five" counts as sceneid 0, and neither 0 nor 42 has a level.
  for (const Case& c : {Case{"", "byte"}, Case{"not a map", "byte"}, Case{"[]", "not a map record"},
                        Case{"\"Yard\"", "not a map record"}, Case{"{\"blockSaves\":{}}", "is not a list"},
                        Case{"{\"spawnPoints\":null}", "is not a list"}, Case{deep, "nests deeper"},
                        Case{"{\"sunIntensity\":1e400}", "byte"}, Case{"{\"sceneid\":NaN}", "byte"},
                        Case{"{\"sceneid\":5} trailing", "byte"}, Case{over, "over 16 MB"},
                        Case{"{\"sceneid\":\"five\"}", "sceneid 0 names no level"},
                        Case{"{\"sceneid\":42}", "sceneid 42 names no level"}}) {
    const json report = Report(c.text);
    EXPECT_EQ(status, kMapReportRefused) << c.text.substr(0, 40);
    EXPECT_EQ(report["accepted"], false);
    EXPECT_NE(report.value("reason", "").find(c.reason), std::string::npos) << report.dump(1).substr(0, 400);
  }
}

TEST_F(MapReportTest, AHostileButReadableFileLoadsItsGoodBlocksAndNamesEverySkip) {
  const std::string good = R"({"id":0,"materialId":1,"position":{"x":1,"y":0.5,"z":1}})";
  // Takes id and paint as raw JSON text, so a case can pass a fraction or a quoted "3"; `extra`
  // has to bring its own leading comma.
  auto block = [](const std::string& id, const std::string& paint, const std::string& extra = "") {
    return "{\"id\":" + id + ",\"materialId\":" + paint + ",\"position\":{\"x\":3,\"y\":0.5,\"z\":3}" + extra + "}";
  };
  // The list has twelve entries. The rotation beyond float range, the scale of 1000, the x of
  // 20000 and the bare 7 are dropped, which leaves 8 records; six of those have an id or paint
  // that cannot be used, which leaves the two good blocks.
  const std::string text = "{\"FileName\":\"../../x\",\"sceneid\":5,\"blockSaves\":[" + good + "," +
                           block("-1", "0") + "," + block("2147483647", "0") + "," + block("1.5", "0") + "," +
                           block("\"3\"", "0") + "," + block("0", "-1") + "," + block("0", "6") + "," +
                           block("0", "0", ",\"rotation\":{\"x\":1e39}") + "," +
                           block("0", "0", ",\"scale\":{\"y\":1000}") + "," +
                           R"({"id":0,"materialId":0,"position":{"x":20000}},7,)" + good +
                           "],\"spawnPoints\":[{\"x\":-1e39},{\"x\":1e30},{\"x\":2,\"y\":1,\"z\":2}]}";
  const json report = Report(text);
  ASSERT_EQ(status, kMapReportLoaded) << report.dump(1);
  EXPECT_EQ(report["name"], "hostile") << "the stored name leads out of the folder";
  EXPECT_EQ(report["records"], 8) << "three dropped blocks and a number leave eight";
  EXPECT_EQ(report["blocks"], 2);
  const std::string skipped = report["skipped"].dump();
  // The patterns with quotes match a whole entry of the dumped list, because quotes inside an
  // entry would be escaped.
  for (const char* line : {"No block with id -1", "No block with id 2147483647", "\"0 -1\"", "\"0 6\""}) {
    EXPECT_NE(skipped.find(line), std::string::npos) << line << " in " << skipped;
  }
  EXPECT_EQ(report["dropped"].size(), 7u) << report["dropped"].dump(1);
  // 1e30 fits in a float and is refused all the same, so only the point at 2, 1, 2 remains.
  EXPECT_EQ(report["spawnPoints"], 1);
}

TEST_F(MapReportTest, AHundredThousandUnknownBlocksAreSkippedAndCounted) {
  std::string text = "{\"sceneid\":6,\"blockSaves\":[";
  for (int i = 0; i < 100000; ++i) text += std::string(i ? "," : "") + "{\"id\":4000}";
  text += "]}";
  // At 12 bytes a record the text is about 1.2 MB, so the size limit cannot be what decides this
  // test.
  ASSERT_LT(text.size(), 16u * 1024 * 1024);
  const json report = Report(text);
  ASSERT_EQ(status, kMapReportLoaded);
  EXPECT_EQ(report["records"], 100000);
  EXPECT_EQ(report["blocks"], 0);
  EXPECT_EQ(report["skippedLines"], 100000);
  EXPECT_LE(report["skipped"].size(), 100u) << "the report names the first skips and counts the rest";
}

}  // namespace
