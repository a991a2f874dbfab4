// Base64 as the lobby service writes keys and connection data and its client reads them: padded,
// and strict when reading.
#include <gtest/gtest.h>

#include "platform/base/base64.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Base64Test, EncodesWithPaddingAndReadsOnlyPaddedBase64Back) {
  struct Case {
    std::string text;
    std::optional<Bytes> bytes;  // none: not padded base64
  };
  const std::vector<Case> cases = {
      {"", Bytes{}},
      {"Zg==", Of("f")},
      {"Zm8=", Of("fo")},
      {"Zm9v", Of("foo")},
      {"Zm9vYg==", Of("foob")},
      {"/wD+", Bytes{0xff, 0x00, 0xfe}},
      {"jSx/DlpBS5yeE28KK3xNWA==", Bytes{0x8d, 0x2c, 0x7f, 0x0e, 0x5a, 0x41, 0x4b, 0x9c, 0x9e, 0x13, 0x6f, 0x0a, 0x2b,
                                         0x7c, 0x4d, 0x58}},
      {"Zg", std::nullopt},
      {"Zg=", std::nullopt},
      {"Zg=a", std::nullopt},
      {"Z===", std::nullopt},
      {"====", std::nullopt},
      {"Zm9v!A==", std::nullopt},
      {"Zg==Zm8=", std::nullopt},
      {"Zg==Zg==", std::nullopt},
      {"Zm 9", std::nullopt},
      {"Zm9-", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
    if (!c.bytes) continue;
    EXPECT_EQ(Base64Encode(*c.bytes), c.text);
  }
}

}  // namespace
}  // namespace platform
