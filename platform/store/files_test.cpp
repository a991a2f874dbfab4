/*
 * Runs the file helpers against a real temporary folder that each test makes for itself, so no
 * test depends on files left by another. Results are checked through the helpers and, where a
 * helper could hide something, through std::filesystem directly. Where a failure must also be
 * logged, a LogCapture is alive before the failing call and its lines are counted afterwards.
 */
#include "platform/store/files.h"

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/store/test_folder.h"

namespace platform {
namespace {

// Every entry of the folder, hidden ones included, so that a left-over temporary file shows.
std::vector<std::string> AllEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Files, AtomicWriteReplacesTheFileAndLeavesNoTemporaryFile) {
  TestFolder folder;
  // The explicit length 5 keeps the bytes after the embedded NUL; without it the string would end
  // after "a".
  const std::string binary("a\0b\xFF\n", 5);
  ASSERT_TRUE(WriteFileAtomically(folder / "data.txt", "first"));
  ASSERT_TRUE(WriteFileAtomically(folder / "data.txt", binary));
  EXPECT_EQ(ReadTextFile(folder / "data.txt").value, binary);
  EXPECT_EQ(AllEntries(folder.Path()), std::vector<std::string>{"data.txt"});
}

TEST(Files, FailedAtomicWriteLogsAndCleansUp) {
  TestFolder folder;
  std::filesystem::create_directory(folder / "taken");
  LogCapture log;
  EXPECT_FALSE(WriteFileAtomically(folder / "taken", "x"));  // cannot rename over a folder
  // The parent folder is absent and the writer does not create it, so this fails for a different
  // reason than the rename above.
  EXPECT_FALSE(WriteFileAtomically(folder / "missing" / "data.txt", "x"));
  EXPECT_EQ(log.Count(LogLevel::Error, "Could not write"), 2);
  EXPECT_TRUE(log.Has((folder / "taken").string()));
  // Only the folder made by the test remains: the temporary file is gone after the failed rename,
  // and "missing" was not created.
  EXPECT_EQ(AllEntries(folder.Path()), std::vector<std::string>{"taken"});
  EXPECT_TRUE(std::filesystem::is_empty(folder / "taken"));
}

TEST(Files, ReadingWhatIsNotAFileGivesAnError) {
  TestFolder folder;
  ReadResult<std::string> missing = ReadTextFile(folder / "none.txt");
  EXPECT_FALSE(missing);
  EXPECT_TRUE(missing.missing);
  EXPECT_NE(missing.error.find("none.txt"), std::string::npos);

  ReadResult<std::string> directory = ReadTextFile(folder.Path());
  EXPECT_FALSE(directory);
  // `missing` stays false because something does exist at the path; callers use this to tell
  // "nothing stored yet" from a real fault.
  EXPECT_FALSE(directory.missing);
  EXPECT_NE(directory.error.find("not a regular file"), std::string::npos);

  ASSERT_TRUE(WriteFileAtomically(folder / "empty.txt", ""));
  // An empty file is a successful read: an empty optional would not compare equal to "".
  EXPECT_EQ(ReadTextFile(folder / "empty.txt").value, "");
}

TEST(Files, ListFilesGivesSortedFileNamesByExtension) {
  TestFolder folder;
  // "d.json.corrupt-1" contains the extension without ending in it, and ".e.json" sorts first
  // because '.' comes before the letters.
  for (const char* name : {"b.json", "a.json", "c.txt", "d.json.corrupt-1", ".e.json"}) {
    ASSERT_TRUE(WriteFileAtomically(folder / name, "{}"));
  }
  // A folder whose name ends in ".json" must not be listed, so the unfiltered count below stays at
  // 5.
  ASSERT_TRUE(CreateDirectories(folder / "sub.json" / "deeper"));
  EXPECT_EQ(ListFiles(folder.Path(), ".json"), (std::vector<std::string>{".e.json", "a.json", "b.json"}));
  EXPECT_EQ(ListFiles(folder.Path()).size(), 5u);
  EXPECT_TRUE(ListFiles(folder / "none").empty());
}

TEST(Files, DeleteAndExists) {
  TestFolder folder;
  ASSERT_TRUE(WriteFileAtomically(folder / "x", "1"));
  EXPECT_TRUE(FileExists(folder / "x"));
  EXPECT_FALSE(FileExists(folder.Path()));
  EXPECT_TRUE(DeleteFile(folder / "x"));
  EXPECT_FALSE(FileExists(folder / "x"));
  EXPECT_FALSE(DeleteFile(folder / "x"));

  std::filesystem::create_directory(folder / "kept");
  LogCapture log;
  EXPECT_FALSE(DeleteFile(folder / "kept"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "kept"));
  EXPECT_TRUE(log.Has("it is a folder"));
}

TEST(Files, CreateDirectoriesFailsWhereAFileIsInTheWay) {
  TestFolder folder;
  ASSERT_TRUE(WriteFileAtomically(folder / "file", ""));
  LogCapture log;
  EXPECT_TRUE(CreateDirectories(folder / "a" / "b"));
  // Repeating the call still gives true, since the result says whether the folder exists, not
  // whether it was created now.
  EXPECT_TRUE(CreateDirectories(folder / "a" / "b"));
  EXPECT_FALSE(CreateDirectories(folder / "file"));
  EXPECT_FALSE(CreateDirectories(folder / "file" / "sub"));
  EXPECT_EQ(log.Count(LogLevel::Error, "Could not create the folder"), 2);
}

}  // namespace
}  // namespace platform
