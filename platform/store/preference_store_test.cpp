/*
 * Tests the store through its public methods and the files it leaves behind. A reload is simulated
 * by making a second PreferenceStore on the same folder, which shares nothing with the first
 * except prefs.json. As the constructor does not read the file, the first getter or HasKey call
 * triggers loading and any log line about it; tests that count lines therefore start their
 * LogCapture before that call.
 */
#include "platform/store/preference_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/files.h"
#include "platform/store/test_folder.h"

namespace platform {
namespace {

std::vector<std::string> CorruptFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const std::string& name : ListFiles(folder)) {
    if (name.starts_with("prefs.json.corrupt-")) names.push_back(name);
  }
  return names;
}

TEST(PreferenceStore, AllThreeTypesSurviveAReloadFromDisk) {
  TestFolder folder;
  // Values at the edges of the float range, where a lossy conversion or a too strict range check
  // would show: the smallest denormal, the largest finite value and negative zero.
  const float floats[] = {0.1f, -3.5e20f, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(), -0.0f};
  {
    PreferenceStore store(folder.Path());
    store.SetInt("min", std::numeric_limits<int>::min());
    store.SetInt("max", std::numeric_limits<int>::max());
    for (std::size_t i = 0; i < std::size(floats); ++i) store.SetFloat("f" + std::to_string(i), floats[i]);
    store.SetString("PlayerName", "Иван \"Ёж\"\n");
    store.SetString("empty", "");
    // Saving is explicit; the store does not write when it goes out of scope.
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore store(folder.Path());
  EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int>::max());
  for (std::size_t i = 0; i < std::size(floats); ++i) {
    // The default 1.0f is not among the stored values, so a lost key cannot pass unnoticed.
    float back = store.GetFloat("f" + std::to_string(i), 1.0f);
    EXPECT_EQ(back, floats[i]);
    // -0.0f equals 0.0f, so the sign has to be compared separately.
    EXPECT_EQ(std::signbit(back), std::signbit(floats[i]));
  }
  EXPECT_EQ(store.GetString("PlayerName"), "Иван \"Ёж\"\n");
  // A stored empty text is different from an absent key: the key exists and the default is not
  // used.
  EXPECT_TRUE(store.HasKey("empty"));
  EXPECT_EQ(store.GetString("empty", "default"), "");
}

TEST(PreferenceStore, ReadingAnotherTypeGivesTheDefaultExceptIntAsFloat) {
  TestFolder folder;
  PreferenceStore store(folder.Path());
  store.SetInt("i", 7);
  store.SetFloat("f", 2.5f);
  store.SetString("s", "12");
  struct Case { const char* key; int asInt; float asFloat; std::string asText; };
  // -1, -1.0f and "d" are the defaults passed below, so they mark reads that must not convert.
  // Only the int 7 crosses over, as 7.0f; the text "12" is not parsed as a number.
  const Case cases[] = {
      {"i", 7, 7.0f, "d"},
      {"f", -1, 2.5f, "d"},
      {"s", -1, -1.0f, "12"},
      {"none", -1, -1.0f, "d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.GetInt(c.key, -1), c.asInt) << c.key;
    EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.asFloat) << c.key;
    EXPECT_EQ(store.GetString(c.key, "d"), c.asText) << c.key;
  }
  store.SetString("i", "now a text");
  EXPECT_EQ(store.GetInt("i", -1), -1);
}

TEST(PreferenceStore, DeletionsAreSaved) {
  TestFolder folder;
  {
    PreferenceStore store(folder.Path());
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.DeleteKey("a");
    // Deleting a key that was never set must do nothing and leave the other entries alone.
    store.DeleteKey("never set");
    EXPECT_FALSE(store.HasKey("a"));
    ASSERT_TRUE(store.Save());
  }
  {
    PreferenceStore store(folder.Path());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("b"), 2);
    // The store has already loaded "b" from disk here, so this shows that an entry from the file,
    // not just one set in memory, is removed for good.
    store.DeleteAll();
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore store(folder.Path());
  EXPECT_FALSE(store.HasKey("b"));
}

TEST(PreferenceStore, NothingIsWrittenUntilSomethingChanges) {
  TestFolder folder;
  // The folder does not exist, so its appearance reveals any write.
  PreferenceStore store(folder / "not yet");
  EXPECT_EQ(store.GetInt("gore", 1), 1);
  EXPECT_FALSE(store.HasKey("gore"));
  // Reads leave nothing to save, so Save succeeds without creating the folder.
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(std::filesystem::exists(folder / "not yet"));
  store.SetInt("gore", 0);
  EXPECT_TRUE(store.Save());
  EXPECT_TRUE(FileExists(folder / "not yet" / "prefs.json"));
}

TEST(PreferenceStore, NonFiniteFloatsAreRefused) {
  TestFolder folder;
  PreferenceStore store(folder.Path());
  store.SetFloat("Volume", 0.5f);
  LogCapture log;
  store.SetFloat("Volume", std::numeric_limits<float>::quiet_NaN());
  store.SetFloat("Volume", std::numeric_limits<float>::infinity());
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Volume\" not set"), 2);
  // Both refused calls leave the earlier 0.5 in place.
  EXPECT_EQ(store.GetFloat("Volume"), 0.5f);
}

TEST(PreferenceStore, TextThatIsNotUtf8IsSavedWithReplacements) {
  TestFolder folder;
  {
    PreferenceStore store(folder.Path());
    store.SetString("PlayerName", "ab\xFF");
    ASSERT_TRUE(store.Save());
  }
  // The replacement happens on writing, so it is seen by a new store that reads the file.
  EXPECT_EQ(PreferenceStore(folder.Path()).GetString("PlayerName"), "ab\uFFFD");
}

TEST(PreferenceStore, CorruptFileIsSetAsideIntactAndTheStoreStartsEmpty) {
  // The cut-short text, the empty one and the raw \xFF byte are stopped by the parser. The others
  // are valid JSON that fails the check of the stored form: not an object, no type, an unknown or
  // second type, a value of the wrong kind, or a number out of range, such as 3000000000 for an
  // int or 1e300 for a float.
  const std::string_view contents[] = {
      "{\"gore\": {\"int\": 1}",                      // cut short
      "",
      "[1, 2]",
      "{\"gore\": 1}",                                // no type
      "{\"gore\": {\"int\": 1.5}}",
      "{\"gore\": {\"int\": 3000000000}}",
      "{\"Volume\": {\"float\": 1e300}}",
      "{\"Volume\": {\"float\": \"0.5\"}}",
      "{\"PlayerName\": {\"text\": 5}}",
      "{\"gore\": {\"int\": 1, \"text\": \"1\"}}",
      "{\"PlayerName\": {\"text\": \"\xFF\"}}",
      "{\"gore\": {\"bool\": true}}",
  };
  for (std::string_view content : contents) {
    TestFolder folder;
    ASSERT_TRUE(WriteFileAtomically(folder / "prefs.json", content));
    LogCapture log;
    PreferenceStore store(folder.Path());
    // This first access loads the file, so the log line and the renamed file checked below come
    // from here.
    EXPECT_FALSE(store.HasKey("gore")) << content;
    // One problem gives one line, which names both the original path and the new name.
    EXPECT_EQ(log.Lines().size(), 1u) << content;
    EXPECT_EQ(log.Count(LogLevel::Error, (folder / "prefs.json").string()), 1) << content;

    std::vector<std::string> aside = CorruptFiles(folder.Path());
    ASSERT_EQ(aside.size(), 1u) << content;
    EXPECT_TRUE(log.Has(aside[0]));
    // The bytes must be unchanged, including the invalid ones, so that the file can still be
    // examined.
    EXPECT_EQ(ReadTextFile(folder / aside[0]).value, content);
    EXPECT_FALSE(FileExists(folder / "prefs.json"));

    store.SetInt("gore", 0);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(folder.Path()).GetInt("gore", 1), 0);
    // Saving afresh writes a new prefs.json and must not touch the file set aside.
    EXPECT_EQ(ReadTextFile(folder / aside[0]).value, content);
  }
}

TEST(PreferenceStore, SeveralCorruptFilesAreAllKept) {
  TestFolder folder;
  // The rounds usually fall within the same second, so their time stamps collide and the numbered
  // suffixes are needed to keep all three files.
  for (const char* content : {"first", "second", "third"}) {
    ASSERT_TRUE(WriteFileAtomically(folder / "prefs.json", content));
    LogCapture log;
    EXPECT_FALSE(PreferenceStore(folder.Path()).HasKey("x"));
  }
  std::vector<std::string> kept;
  for (const std::string& name : CorruptFiles(folder.Path())) kept.push_back(*ReadTextFile(folder / name).value);
  // Sorted by content, since the order of the names is not what is tested.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(PreferenceStore, UnreadableFileIsReportedAndLeftAlone) {
  TestFolder folder;
  // A folder in place of the file makes the read fail without `missing` being set. That is an
  // unreadable file rather than a corrupt one, so it is logged but not renamed.
  ASSERT_TRUE(CreateDirectories(folder / "prefs.json"));
  LogCapture log;
  PreferenceStore store(folder.Path());
  EXPECT_FALSE(store.HasKey("x"));
  EXPECT_EQ(log.Count(LogLevel::Error, "prefs.json"), 1);
  EXPECT_TRUE(CorruptFiles(folder.Path()).empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "prefs.json"));
}

TEST(PreferenceStore, DefaultLivesInTheDataFolder) {
  TestFolder folder;
  // The variable must be set before Default() is first called in the process, because the store
  // keeps the folder it was built with.
  ScopedEnv dataDir("RUBBLE_DATA_DIR", folder.Path().string());
  EXPECT_EQ(PreferenceStore::Default().File(), folder / "prefs.json");
}

}  // namespace
}  // namespace platform
