// libFuzzer entry: every input is one packet for the host or for the client (see NetFuzzHarness).
#include <cstddef>
#include <cstdint>

#include "platform/net/fuzz/net_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::NetFuzzHarness harness;
  harness.Feed({data, size});
  return 0;
}
