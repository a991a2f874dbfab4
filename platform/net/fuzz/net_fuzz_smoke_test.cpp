// A short seeded run of the decoder fuzzing inside the ordinary tests: well-formed packets, cut,
// stretched and scrambled. The sanitizers of the test build turn any memory fault into a failure.
#include <gtest/gtest.h>

#include <random>

#include "platform/base/log.h"
#include "platform/net/fuzz/net_fuzz_harness.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Mutate(Bytes input, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < edits && !input.empty(); ++i) {
    const std::size_t at = random() % input.size();
    switch (random() % 5) {
      case 0:
        input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
      case 1:
        input[at] = static_cast<std::uint8_t>(random());
        break;
      case 2:
        input.resize(at + 1);
        break;
      case 3:
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), random() % 8, static_cast<std::uint8_t>(random()));
        break;
      default:
        input[at] = 0xFF;
        break;
    }
  }
  return input;
}

TEST(NetFuzzSmokeTest, MutatedPacketsNeverBreakHostOrClient) {
  NetFuzzHarness harness;
  ASSERT_TRUE(harness.StillRunning());
  const auto seeds = harness.Seeds();
  {
    LogCapture log;
    for (const Bytes& seed : seeds) harness.Feed(seed);
    // The seeds are well formed and allowed, so mutations start from paths that do real work.
    for (const LogLine& line : log.Lines()) ADD_FAILURE() << "seed was refused: " << line.text;
  }
  std::mt19937 random(20261227);
  for (int i = 0; i < 3000; ++i) {
    Bytes input = seeds[random() % seeds.size()];
    if (random() % 4 == 0) {
      const Bytes& other = seeds[random() % seeds.size()];
      input.insert(input.end(), other.begin() + 1, other.end());  // two messages in one packet
    }
    harness.Feed(random() % 10 == 0 ? Bytes(random() % 64, static_cast<std::uint8_t>(random())) : Mutate(input, random));
  }
  EXPECT_TRUE(harness.StillRunning());
}

}  // namespace
}  // namespace platform
