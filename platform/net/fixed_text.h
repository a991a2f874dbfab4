// A text stored in exactly N bytes, as the wire carries player names (N = 128) and short names
// (N = 32): a 16-bit little-endian byte count, the UTF-8 text, a zero byte, zero fill to N.
// It holds at most N - 3 bytes of text; longer text is cut after the last whole character that fits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/text.h"

namespace platform {

template <std::size_t N>
class FixedText {
  static_assert(N >= 4 && N <= 0xFFFF);

 public:
  static constexpr std::size_t kCapacity = N - 3;

  FixedText() { bytes_.fill(0); }
  FixedText(std::string_view text) : FixedText() {  // NOLINT: converts from a text, as the game expects
    const std::string_view kept = text::CutUtf8(text, kCapacity);
    bytes_[0] = static_cast<std::uint8_t>(kept.size());
    bytes_[1] = static_cast<std::uint8_t>(kept.size() >> 8);
    for (std::size_t i = 0; i < kept.size(); ++i) bytes_[2 + i] = static_cast<std::uint8_t>(kept[i]);
  }
  FixedText(const std::string& text) : FixedText(std::string_view(text)) {}
  FixedText(const char* text) : FixedText(std::string_view(text)) {}

  // A count larger than the capacity (raw bytes from the wire) is cut, never read past N.
  std::size_t Length() const {
    const std::size_t count = bytes_[0] | (std::size_t(bytes_[1]) << 8);
    return count < kCapacity ? count : kCapacity;
  }
  // Bytes that arrived raw from the wire may not be UTF-8; they are shown replaced, never trusted.
  std::string ToString() const {
    return text::ReplaceInvalid(std::string_view(reinterpret_cast<const char*>(bytes_.data() + 2), Length()));
  }
  operator std::string() const { return ToString(); }

  const std::array<std::uint8_t, N>& Raw() const { return bytes_; }
  std::array<std::uint8_t, N>& Raw() { return bytes_; }
  bool operator==(const FixedText& other) const { return ToString() == other.ToString(); }

 private:
  std::array<std::uint8_t, N> bytes_;
};

using FixedText32 = FixedText<32>;
using FixedText128 = FixedText<128>;

}  // namespace platform
