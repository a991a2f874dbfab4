// The seeds of every net fuzz target, by the name of its corpus folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/fuzz/net_fuzz_harness.h"
#include "platform/net/fuzz/net_fuzz_targets.h"

namespace platform {

struct FuzzCorpus {
  std::string name;
  std::vector<std::vector<std::uint8_t>> seeds;
};

inline std::vector<FuzzCorpus> FuzzCorpora() {
  return {{"decoder", NetFuzzHarness::Seeds()},
          {"relay_frames", RelayFrameSeeds()},
          {"approval_payload", ApprovalPayloadSeeds()}};
}

}  // namespace platform
