/*
 * Checks the JSON layer from both ends: error positions on texts held in memory, then round trips
 * and failures through real files in a temporary folder. The expected positions are exact, so they
 * also pin how the parser's byte offset is converted.
 */
#include "platform/store/json_records.h"

#include <gtest/gtest.h>

#include "platform/store/files.h"
#include "platform/store/test_folder.h"

namespace platform {
namespace {

TEST(JsonRecords, ParseErrorsNameTheSourceLineAndColumn) {
  struct Case { std::string_view text, position; };
  const Case cases[] = {
      {"{\"a\": }", "t.json:1:7:"},
      {"{\n  \"a\": 1,\n  oops\n}", "t.json:3:3:"},
      {"", "t.json:1:1:"},
      {"[1, 2", "t.json:1:6:"},
      {"{} x", "t.json:1:4:"},
      {"\"\xFF\"", "t.json:1:2:"},
  };
  for (const Case& c : cases) {
    ReadResult<nlohmann::json> result = ParseJson(c.text, "t.json");
    EXPECT_FALSE(result) << c.text;
    // rfind with start 0 matches only at the beginning, so this is a prefix test.
    EXPECT_EQ(result.error.rfind(c.position, 0), 0u) << result.error;
    EXPECT_EQ(result.error.find("json.exception"), std::string::npos) << result.error;
  }
}

TEST(JsonRecords, WriteThenReadKeepsTheRecord) {
  TestFolder folder;
  nlohmann::json record = {{"name", "Стена"}, {"size", {1, 2.5, -3}}, {"broken", "a\xFF"}};
  ASSERT_TRUE(WriteJsonFile(folder / "r.json", record));
  ReadResult<nlohmann::json> back = ReadJsonFile(folder / "r.json");
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ((*back.value)["name"], "Стена");
  EXPECT_EQ((*back.value)["size"], record["size"]);
  EXPECT_EQ((*back.value)["broken"], "a\uFFFD");
  // Looks at the raw file to pin the two-space indent and the unescaped Cyrillic, which parsing it
  // back would not reveal.
  EXPECT_NE(ReadTextFile(folder / "r.json").value->find("\n  \"name\": \"Стена\""), std::string::npos);
}

TEST(JsonRecords, MissingAndBrokenFiles) {
  TestFolder folder;
  ReadResult<nlohmann::json> missing = ReadJsonFile(folder / "none.json");
  EXPECT_TRUE(missing.missing);
  EXPECT_NE(missing.error.find("none.json"), std::string::npos);

  ASSERT_TRUE(WriteFileAtomically(folder / "bad.json", "{\n  \"a\": tru\n}"));
  ReadResult<nlohmann::json> bad = ReadJsonFile(folder / "bad.json");
  EXPECT_FALSE(bad.missing);
  EXPECT_EQ(bad.error.rfind((folder / "bad.json").string() + ":2:", 0), 0u) << bad.error;
}

}  // namespace
}  // namespace platform
