// Base64 as the service writes keys and connection data: padded, and strict when reading.
#include <gtest/gtest.h>

#include "services/lobby/base64.h"

namespace services::lobby {
namespace {

TEST(Base64Test, EncodesWithPaddingAndReadsItBack) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  for (const auto& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{"foob", "Zm9vYg=="}, Case{std::string("\xff\x00\xfe", 3), "/wD+"}}) {
    Bytes bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Base64Encode(bytes), c.text);
    EXPECT_EQ(Base64Decode(c.text), bytes) << c.text;
  }
}

TEST(Base64Test, RefusesTextThatIsNotPaddedBase64) {
  for (const char* text : {"Zg", "Zg=", "Z===", "====", "Zm9v!A==", "Zg==Zm8=", "Zm 9", "Zm9-"}) {
    EXPECT_FALSE(Base64Decode(text)) << text;
  }
}

}  // namespace
}  // namespace services::lobby
