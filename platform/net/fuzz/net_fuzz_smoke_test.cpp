// A short seeded run of every net fuzz target inside the ordinary tests, starting from the corpus
// kept in the repository: well-formed inputs, cut, stretched and scrambled. The sanitizers of the
// test build turn any memory fault into a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "platform/base/log.h"
#include "platform/net/fuzz/net_fuzz_corpus.h"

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

// The files of one corpus folder, in name order.
std::vector<Bytes> Corpus(const std::string& name) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(RUBBLE_NET_FUZZ_CORPUS) / name)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Bytes> inputs;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

TEST(NetFuzzSmokeTest, TheCorpusHoldsEverySeed) {
  for (const FuzzCorpus& corpus : FuzzCorpora()) {
    const std::vector<Bytes> files = Corpus(corpus.name);
    for (std::size_t i = 0; i < corpus.seeds.size(); ++i) {
      EXPECT_NE(std::find(files.begin(), files.end(), corpus.seeds[i]), files.end())
          << corpus.name << " seed " << i
          << " is missing: refresh the corpus with build/test/platform/net/net_fuzz_corpus platform/net/fuzz/corpus";
    }
  }
}

TEST(NetFuzzSmokeTest, MutatedRelayFramesAndJoiningNamesKeepTheirRules) {
  const std::pair<const char*, std::function<bool(std::span<const std::uint8_t>)>> targets[] = {
      {"relay_frames", FuzzRelayFrames}, {"approval_payload", FuzzApprovalPayload}};
  std::mt19937 random(20261227);
  for (const auto& [name, target] : targets) {
    const std::vector<Bytes> seeds = Corpus(name);
    ASSERT_FALSE(seeds.empty()) << name;
    for (const Bytes& seed : seeds) EXPECT_TRUE(target(seed)) << name;
    for (int i = 0; i < 20000; ++i) {
      const Bytes input = Mutate(seeds[random() % seeds.size()], random);
      ASSERT_TRUE(target(input)) << name << " broke on an input of " << input.size() << " bytes";
    }
  }
}

TEST(NetFuzzSmokeTest, MutatedPacketsNeverBreakHostOrClient) {
  NetFuzzHarness harness;
  ASSERT_TRUE(harness.StillRunning());
  const std::vector<Bytes> seeds = Corpus("decoder");
  ASSERT_FALSE(seeds.empty());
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
  harness.Feed(seeds.front());
  EXPECT_TRUE(harness.StillRunning());
}

}  // namespace
}  // namespace platform
