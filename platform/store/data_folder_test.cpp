/*
 * Asks for the data folder under several environments and checks both the path and that the folder
 * exists. HOME points into a temporary folder, so the cases that fall back on it stay out of the
 * real home.
 */
#include "platform/store/data_folder.h"

#include <gtest/gtest.h>

#include "platform/store/test_folder.h"

namespace platform {
namespace {

TEST(DataFolder, FirstSetVariableWinsAndTheFolderIsCreated) {
  TestFolder root;
  struct Case {
    // No value and an empty string are separate cases; the next choice is expected for both.
    std::optional<std::string> own, xdg;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {(root / "own").string(), (root / "xdg").string(), root / "own"},
      {std::nullopt, (root / "xdg").string(), root / "xdg" / "rubble"},
      {"", (root / "xdg").string(), root / "xdg" / "rubble"},
      {std::nullopt, std::nullopt, root / ".local" / "share" / "rubble"},
      {std::nullopt, "relative/xdg", root / ".local" / "share" / "rubble"},
  };
  ScopedEnv home("HOME", root.Path().string());
  for (const Case& c : cases) {
    ScopedEnv own("RUBBLE_DATA_DIR", c.own);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(DataFolder::Path(), c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.expected;
  }
}

}  // namespace
}  // namespace platform
