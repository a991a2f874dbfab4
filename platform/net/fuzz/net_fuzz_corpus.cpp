// Writes the seeds of every net fuzz target into a corpus folder, one file a seed:
//   net_fuzz_corpus platform/net/fuzz/corpus
// The corpus is kept in the repository; the fuzzers and the smoke test start from it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/net/fuzz/net_fuzz_corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: net_fuzz_corpus FOLDER\n", stderr);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  for (const platform::FuzzCorpus& corpus : platform::FuzzCorpora()) {
    const std::filesystem::path folder = root / corpus.name;
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < corpus.seeds.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "seed-%02zu", i);
      std::ofstream(folder / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(corpus.seeds[i].data()), static_cast<std::streamsize>(corpus.seeds[i].size()));
    }
    std::printf("%s: %zu seeds\n", folder.string().c_str(), corpus.seeds.size());
  }
  return 0;
}
