// The map file reader on hostile files: what is refused whole, what reads as zero or -1, which records
// are left out, the size limit, and a stored name that could lead a save out of the maps folder.
#include "world/map_save_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/store/test_folder.h"

namespace {

// Also checks that a text gives either a record or an error, never both or neither; this works
// because a successful parse leaves the empty `error` untouched.
std::optional<MapSaveFile> Parse(const std::string& text, std::vector<std::string>* dropped = nullptr) {
  std::string error;
  std::optional<MapSaveFile> file = MapSaveFile::Parse(text, "t.lwk", error, dropped);
  EXPECT_EQ(file.has_value(), error.empty()) << text.substr(0, 80) << ": " << error;
  return file;
}

// The argument is pasted between the list's brackets as it stands, so it can be several blocks or
// something that is not a block at all.
std::string WithBlocks(const std::string& blocks) { return R"({"sceneid":1,"blockSaves":[)" + blocks + "]}"; }

// Depth 2 gives "[[]]".
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Covers broken JSON, text after the value, bytes that are not UTF-8, numbers no double can hold,
// lists of the wrong type, and nesting. The 100,000 brackets check that the reader gives up at the
// fifth level instead of following them down.
TEST(MapFileReader, RefusesATextThatIsNoMapRecord) {
  const std::vector<std::string> refused = {
      "", "[1]", "\"map\"", "12", "{\"FileName\": ", "{} x", "{\"FileName\": \"\xff\"}",
      "{\"sunIntensity\": 1e400}", "{\"sunIntensity\": NaN}", "{\"blockSaves\": {}}", "{\"blockSaves\": \"x\"}",
      "{\"blockSaves\": null}", "{\"spawnPoints\": 3}", "{\"blockSaves\": " + Nested(100000) + "}",
      "{\"other\": " + Nested(100000) + "}", "{\"a\":{\"b\":{\"c\":{\"d\":{}}}}}"};
  for (const std::string& text : refused) {
    std::string error;
    EXPECT_FALSE(MapSaveFile::Parse(text, "bad.lwk", error)) << text.substr(0, 40);
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the source name.
    EXPECT_EQ(error.rfind("bad.lwk: ", 0), 0u) << error;
  }
  std::string error;
  // Four lists inside the root object make five levels, one more than allowed.
  EXPECT_FALSE(MapSaveFile::Parse("{\"blockSaves\": [[[[]]]]}", "bad.lwk", error));
  EXPECT_NE(error.find("nests deeper"), std::string::npos) << error;
  EXPECT_TRUE(MapSaveFile::Parse("{\"a\":{\"b\":{\"c\":{}}}}", "fine.lwk", error)) << "four levels are the format's own";
}

// An omitted member keeps 0, but one present with a bad value becomes -1. The list in
// "materialId":[1] is skipped as a container and so leaves 0, unlike `true`, which arrives as a
// value and gives -1.
TEST(MapFileReader, AMemberOfTheWrongTypeReadsAsZeroAndABadIndexAsMinusOne) {
  struct Case {
    std::string block;
    int id;
    int materialId;
  };
  for (const Case& c : std::vector<Case>{{R"({"id":-1,"materialId":2})", -1, 2},
                                         {R"({"id":7,"materialId":6})", 7, 6},
                                         {R"({"id":2147483647})", 2147483647, 0},
                                         {R"({"id":2147483648})", -1, 0},
                                         {R"({"id":-2147483649})", -1, 0},
                                         {R"({"id":1.5,"materialId":-1})", -1, -1},
                                         {R"({"id":"3","materialId":true})", -1, -1},
                                         {R"({"id":null,"materialId":[1]})", -1, 0},
                                         {R"({"id":3.0})", 3, 0}}) {
    const std::optional<MapSaveFile> file = Parse(WithBlocks(c.block));
    // An ASSERT, because the lines below index the first block.
    ASSERT_TRUE(file && file->blockSaves.size() == 1u) << c.block;
    EXPECT_EQ(file->blockSaves[0].id, c.id) << c.block;
    EXPECT_EQ(file->blockSaves[0].materialId, c.materialId) << c.block;
  }

  const std::optional<MapSaveFile> typed = Parse(
      R"({"FileName":5,"sceneid":"2","blockSaves":[{"id":1,"position":[1,2,3],"scale":{"x":"2","y":true,"z":3}}],)"
      R"("spawnPoints":[{"x":1,"y":{"deep":1},"z":2}],"SunR":300,"SupportsSiege":1})");
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->FileName, "");
  EXPECT_EQ(typed->sceneid, 0);
  ASSERT_EQ(typed->blockSaves.size(), 1u);
  // A position written as a list is ignored as a whole, leaving zeros, and the block is still
  // kept.
  EXPECT_EQ(typed->blockSaves[0].position.GetVector3(), platform::Vector3(0, 0, 0));
  EXPECT_EQ(typed->blockSaves[0].scale.GetVector3(), platform::Vector3(0, 0, 3));
  ASSERT_EQ(typed->spawnPoints.size(), 1u);
  // The object under "y" is skipped, so y stays 0 and the later "z" still lands in the spawn
  // point.
  EXPECT_EQ(typed->spawnPoints[0].GetVector3(), platform::Vector3(1, 0, 2));
  EXPECT_EQ(typed->SunR, 0);
  EXPECT_FALSE(typed->SupportsSiege);
}

// 1e39 is past the float range and drops the record wherever it stands. 1e30 fits a float, so it
// is refused as a position but kept as a rotation. The limits are inclusive: 10000 and 100
// themselves are kept.
TEST(MapFileReader, LeavesOutRecordsThatNoBodyOrNavigationTileCouldHold) {
  struct Case {
    std::string text;
    bool kept;
  };
  const std::vector<Case> cases = {
      {WithBlocks(R"({"id":1,"position":{"x":1e39}})"), false},
      {WithBlocks(R"({"id":1,"position":{"y":-1e39}})"), false},
      {WithBlocks(R"({"id":1,"rotation":{"z":1e39}})"), false},
      {WithBlocks(R"({"id":1,"scale":{"x":-1e39}})"), false},
      {WithBlocks(R"({"id":1,"position":{"x":1e30}})"), false},
      {WithBlocks(R"({"id":1,"position":{"z":-20000}})"), false},
      {WithBlocks(R"({"id":1,"scale":{"y":1000}})"), false},
      {WithBlocks("7"), false},
      {WithBlocks("[1]"), false},
      {WithBlocks(R"({"id":1,"rotation":{"x":1e30}})"), true},
      {WithBlocks(R"({"id":1,"position":{"x":-10000,"y":10000},"scale":{"z":100}})"), true},
      {R"({"spawnPoints":[{"x":1e39}]})", false},
      {R"({"spawnPoints":[{"y":-1e39}]})", false},
      {R"({"spawnPoints":[{"z":20000}]})", false},
      {R"({"spawnPoints":[4]})", false},
      {R"({"spawnPoints":[{"x":9999.5}]})", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> dropped;
    const std::optional<MapSaveFile> file = Parse(c.text, &dropped);
    ASSERT_TRUE(file) << c.text;
    // Each case holds a single record, either a block or a spawn point, so the sum of both lists
    // shows whether it was kept.
    EXPECT_EQ(file->blockSaves.size() + file->spawnPoints.size(), c.kept ? 1u : 0u) << c.text;
    EXPECT_EQ(dropped.size(), c.kept ? 0u : 1u) << c.text;
  }
  std::vector<std::string> dropped;
  const std::optional<MapSaveFile> mixed =
      Parse(WithBlocks(R"({"id":1},{"id":2,"scale":{"x":1e39}},{"id":3})"), &dropped);
  ASSERT_TRUE(mixed);
  ASSERT_EQ(mixed->blockSaves.size(), 2u);
  EXPECT_EQ(mixed->blockSaves[1].id, 3);
  ASSERT_EQ(dropped.size(), 1u);
  // The index is the block's place in the file counted from zero, so a note about the second block
  // says 1.
  EXPECT_NE(dropped[0].find("block 1 (id 2)"), std::string::npos) << dropped[0];
}

TEST(MapFileReader, TextDetailsFollowTheJsonRules) {
  const std::optional<MapSaveFile> bom = Parse("\xEF\xBB\xBF{\"sceneid\":2}");
  ASSERT_TRUE(bom) << "a leading byte-order mark is still UTF-8 JSON";
  EXPECT_EQ(bom->sceneid, 2);
  // Both a plain member and a list are repeated: sceneid ends as 3, and the second list replaces
  // the two blocks of the first instead of adding to them.
  const std::optional<MapSaveFile> twice =
      Parse(R"({"sceneid":1,"sceneid":3,"blockSaves":[{"id":1},{"id":2}],"blockSaves":[{"id":5}]})");
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->sceneid, 3);
  ASSERT_EQ(twice->blockSaves.size(), 1u) << "the last of duplicate members counts, as in any JSON object";
  EXPECT_EQ(twice->blockSaves[0].id, 5);
  const std::optional<MapSaveFile> cyrillic = Parse("{\"FileName\":\"Крепость\"}");
  ASSERT_TRUE(cyrillic);
  EXPECT_EQ(cyrillic->FileName, "Крепость");
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder.
class MapFileOnDisk : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder_ / name;
    // Binary mode writes the bytes unchanged on every platform, which the exact size test needs.
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  platform::TestFolder folder_;
};

TEST_F(MapFileOnDisk, AStoredNameThatCouldLeadOutOfTheFolderBecomesTheFilesName) {
  const std::vector<std::string> names = {"../../x",   "/abs/x", "a/b", "a\\\\b", "..", "", "x\\u0000y",
                                          std::string(21, 'n'), std::string(1 << 20, 'n')};
  for (const std::string& stored : names) {
    platform::LogCapture log;
    std::string error;
    const std::filesystem::path path = Write("listed.lwk", "{\"FileName\":\"" + stored + "\",\"sceneid\":1}");
    const std::optional<MapSaveFile> file = MapSaveFile::Read(path, "listed", error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->FileName, "listed") << stored.substr(0, 30);
    // Exactly one warning is expected, even for the huge name.
    EXPECT_EQ(log.Count(platform::LogLevel::Warning, "is not a map name"), 1) << stored.substr(0, 30);
  }
  // "Крепость у реки 2026" is exactly 20 UTF-16 units and "abc" is 3, so both ends of the allowed
  // length are covered.
  for (const std::string& good : {std::string("Fort"), std::string("Крепость у реки 2026"), std::string("abc")}) {
    std::string error;
    const std::optional<MapSaveFile> file =
        MapSaveFile::Read(Write("other.lwk", "{\"FileName\":\"" + good + "\"}"), "other", error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->FileName, good) << "a good stored name keeps saving under itself";
  }
}

TEST_F(MapFileOnDisk, AFileOverSixteenMegabytesIsRefusedUnreadAndOneJustUnderIsRead) {
  std::string blocks;
  const std::string unknown = R"({"id":99999,"materialId":0,"position":{"x":1,"y":2,"z":3}},)";
  // Each entry is 59 bytes, so the list comes to about 5.9 million bytes, under the limit of
  // 16,777,216.
  for (int i = 0; i < 100000; ++i) blocks += unknown;
  // Removes the comma after the last block, which JSON does not allow.
  blocks.pop_back();
  std::string text = "{\"FileName\":\"Big\",\"sceneid\":1,\"blockSaves\":[" + blocks + "]}";
  ASSERT_LT(text.size(), MapSaveFile::kMaxFileBytes);
  std::string error;
  const std::optional<MapSaveFile> big = MapSaveFile::Read(Write("Big.lwk", text), "Big", error);
  ASSERT_TRUE(big) << error;
  EXPECT_EQ(big->blockSaves.size(), 100000u);

  // Pads with spaces before the closing brace, bringing the text to one byte over the limit. It
  // stays valid JSON, so size is the only reason left to refuse it.
  text.insert(text.size() - 1, std::string(MapSaveFile::kMaxFileBytes + 1 - text.size(), ' '));
  ASSERT_EQ(text.size(), MapSaveFile::kMaxFileBytes + 1);
  EXPECT_FALSE(MapSaveFile::Read(Write("Over.lwk", text), "Over", error));
  EXPECT_NE(error.find("over 16 MB"), std::string::npos) << error;
}

}  // namespace
