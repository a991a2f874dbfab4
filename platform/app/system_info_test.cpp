/*
 * Tests language detection, web address opening and the memory count against the real process
 * environment. ScopedEnv objects replace variables for the length of a block, and a fake xdg-open
 * placed first on PATH records what it was given, so no browser starts. The environment and the
 * pinned language are shared by the whole process, so a test that changes either must put it back
 * before the next one runs.
 */
#include "platform/app/system_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/base/log.h"
#include "platform/store/test_folder.h"

namespace platform {
namespace {

using L = SystemLanguage;

// ParseLanguage lowers the text and cuts it at the first of `_ . @ -`, so "RU_ru" becomes "ru".
// Otherwise the whole text must equal a language name; "rus" is neither, since prefixes do not
// count.
TEST(SystemInfo, ParsesLocalesAndLanguageNames) {
  struct Case { std::string_view in; L out; };
  const Case cases[] = {
      {"ru_RU.UTF-8", L::Russian},     {"en_US.UTF-8", L::English},     {"en", L::English},
      {"uk_UA", L::Ukrainian},         {"be_BY.UTF-8@latin", L::Belarusian}, {"de_DE@euro", L::German},
      {"fr_CA", L::French},            {"es_ES.ISO-8859-1", L::Spanish}, {"RU_ru", L::Russian},
      {"ru-RU", L::Russian},           {"Russian", L::Russian},         {"ukrainian", L::Ukrainian},
      {"pl_PL.UTF-8", L::Unknown},     {"C", L::Unknown},               {"C.UTF-8", L::Unknown},
      {"POSIX", L::Unknown},           {"", L::Unknown},                {"rus", L::Unknown},
      {"\xFF", L::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemInfo::ParseLanguage(c.in), c.out) << c.in;
  // Every named language must survive the trip through LanguageName and back; a new one has to be
  // added to this list.
  for (L language : {L::English, L::Russian, L::Ukrainian, L::Belarusian, L::German, L::French, L::Spanish}) {
    EXPECT_EQ(SystemInfo::ParseLanguage(LanguageName(language)), language) << LanguageName(language);
  }
}

TEST(SystemInfo, LanguageComesFromTheFirstNonEmptyVariable) {
  using Var = std::optional<std::string>;
  // An empty optional leaves the variable unset, while "" sets it to nothing; the lookup skips
  // both.
  struct Case { Var own, all, messages, lang; L out; };
  // The first non-empty variable decides even when its language is not known: "Polish" gives
  // Unknown and does not fall through to ru_RU.
  const Case cases[] = {
      {{}, "", "", "ru_RU.UTF-8", L::Russian},
      {{}, "de_DE", "ru_RU", "en_US", L::German},
      {{}, {}, "uk_UA.UTF-8", "en_US", L::Ukrainian},
      {{}, {}, {}, {}, L::Unknown},
      {"be", "de_DE", {}, {}, L::Belarusian},
      {"Spanish", {}, {}, "ru_RU", L::Spanish},
      {"", {}, {}, "fr_FR", L::French},
      {"Polish", {}, {}, "ru_RU", L::Unknown},
  };
  for (const Case& c : cases) {
    // All four are set in each round, so the locale of the machine running the test cannot leak
    // in.
    ScopedEnv own("RUBBLE_LANGUAGE", c.own);
    ScopedEnv all("LC_ALL", c.all);
    ScopedEnv messages("LC_MESSAGES", c.messages);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(SystemInfo::Language(), c.out) << LanguageName(c.out);
  }
}

TEST(SystemInfo, SetLanguageWinsUntilCleared) {
  ScopedEnv own("RUBBLE_LANGUAGE", "ru");
  SystemInfo::SetLanguage(L::English);
  EXPECT_EQ(SystemInfo::Language(), L::English);
  // The pin is a static that would outlive this test and override the environment in later ones.
  SystemInfo::SetLanguage(std::nullopt);
  EXPECT_EQ(SystemInfo::Language(), L::Russian);
}

// A stand-in opener first on PATH that writes its arguments, one per line, to a file beside itself.
class FakeOpener {
 public:
  // SystemPath reads PATH before `path_` replaces it. The old folders stay at the end because the
  // script itself needs dirname and mv.
  FakeOpener() : path_("PATH", folder_.Path().string() + ":" + SystemPath()) {
    // The temporary stream closes at the end of this statement, before the script can be run. The
    // script writes args.tmp and then renames it, so a reader that sees `args` sees it complete.
    std::ofstream(folder_ / "xdg-open") << "#!/bin/sh\n"
                                           "out=\"$(dirname \"$0\")\"\n"
                                           "printf '%s\\n' \"$#\" \"$@\" > \"$out/args.tmp\"\n"
                                           "mv \"$out/args.tmp\" \"$out/args\"\n";
    std::filesystem::permissions(folder_ / "xdg-open", std::filesystem::perms::owner_all);
  }

  // What the opener was given, once it has run (waits at most five seconds).
  std::string Arguments() const {
    // OpenUrl returns while the opener may still be running, hence the polling: 500 rounds of 10
    // ms. If the file never appears the result is empty, and the caller's comparison fails instead
    // of hanging.
    for (int i = 0; i < 500 && !std::filesystem::exists(folder_ / "args"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::stringstream text;
    text << std::ifstream(folder_ / "args").rdbuf();
    return text.str();
  }

  const std::filesystem::path& Folder() const { return folder_.Path(); }

 private:
  static std::string SystemPath() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "/usr/bin:/bin";
  }

  // Must stay above `path_`, whose initialiser uses the folder.
  TestFolder folder_;
  ScopedEnv path_;
};

TEST(SystemInfo, OpenUrlPassesTheAddressAsOneArgument) {
  for (std::string_view url : {"https://example.com/?q=a;b&c=$(id)`x`'\"|", "HTTP://EXAMPLE.COM"}) {
    // A new opener in each round brings a new folder, so the previous round's `args` cannot be
    // read by mistake.
    FakeOpener opener;
    ASSERT_TRUE(SystemInfo::OpenUrl(url)) << url;
    // The script prints the argument count first: "1" shows that no shell split or expanded the
    // address. The upper-case scheme is accepted and handed on unchanged.
    EXPECT_EQ(opener.Arguments(), "1\n" + std::string(url) + "\n");
  }
}

TEST(SystemInfo, OpenUrlRefusesWhatIsNotAWebAddress) {
  FakeOpener opener;
  LogCapture log;
  const std::string_view refused[] = {
      "file:///etc/passwd", "javascript:alert(1)", "", "http://", "https:/x", "ftp://x",
      "mailto:a@b.c", " https://x", "-https://x", "http://a b", "http://a\nb", "http://a\tb",
  };
  for (std::string_view url : refused) EXPECT_FALSE(SystemInfo::OpenUrl(url)) << url;
  // Exactly one warning for each refused address.
  EXPECT_EQ(log.Count(LogLevel::Warning, "only http:// and https:// addresses"), static_cast<int>(std::size(refused)));
  EXPECT_FALSE(log.Has("\n"));
  // No wait is needed: a refusal returns before any process is started.
  EXPECT_FALSE(std::filesystem::exists(opener.Folder() / "args"));
}

TEST(SystemInfo, OpenUrlReportsAMissingOpener) {
  TestFolder empty;
  // PATH holds nothing but an empty folder, so the spawn itself fails.
  ScopedEnv path("PATH", empty.Path().string());
  LogCapture log;
  EXPECT_FALSE(SystemInfo::OpenUrl("https://example.com"));
  EXPECT_TRUE(log.Has("Could not start xdg-open"));
}

// The test and the library must be compiled with the same NDEBUG setting for this to hold.
TEST(SystemInfo, DevelopmentBuildsAreThoseWithAssertions) {
#ifdef NDEBUG
  EXPECT_FALSE(SystemInfo::IsDevelopmentBuild());
#else
  EXPECT_TRUE(SystemInfo::IsDevelopmentBuild());
#endif
}

TEST(SystemInfo, AllocatedBytesFollowSmallAndLargeBlocks) {
  struct Case { const char* what; std::size_t blockBytes; int blocks; };
  // Small blocks come from the heap's arenas, large ones are mapped on their own.
  const Case cases[] = {{"small", 64, 64 * 1024}, {"large", 8u << 20, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 64 bytes times 65536 is 4 MiB of small blocks; two blocks of 8 MiB make 16 MiB.
    const std::size_t total = c.blockBytes * static_cast<std::size_t>(c.blocks);
    const std::size_t before = SystemInfo::AllocatedBytes();
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < c.blocks; ++i) {
      blocks.emplace_back(new char[c.blockBytes]);
      std::memset(blocks.back().get(), i, c.blockBytes);
    }
    const std::size_t during = SystemInfo::AllocatedBytes();
    EXPECT_GE(during, before + total);
    // Leaves room for the allocator's overhead and the vector's own array, but not for counting
    // the blocks twice.
    EXPECT_LT(during, before + total * 2);
    blocks.clear();
    // Clearing the vector frees the blocks but keeps its pointer array, so the count need only
    // fall by more than half the total.
    EXPECT_LT(SystemInfo::AllocatedBytes(), during - total / 2);
  }
}

}  // namespace
}  // namespace platform
