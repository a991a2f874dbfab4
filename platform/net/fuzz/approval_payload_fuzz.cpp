// libFuzzer entry: see FuzzApprovalPayload in net_fuzz_targets.h.
#include <cstddef>
#include <cstdint>

#include "platform/net/fuzz/net_fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!platform::FuzzApprovalPayload({data, size})) __builtin_trap();
  return 0;
}
