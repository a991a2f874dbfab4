/*
 * Decodes four characters at a time into a 24-bit group and cuts that into bytes; empty text gives
 * an empty list.
 */
#include "platform/online/base64.h"

namespace platform {
namespace {

// Gives -1 for characters outside the alphabet, '=' included, so padding before the last group is
// refused.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    const int padding = last ? (text[at + 3] == '=') + (text[at + 2] == '=') : 0;
    if (padding == 1 && text[at + 2] == '=') return std::nullopt;  // "x=y=" is not padding
    std::uint32_t group = 0;
    for (int i = 0; i < 4 - padding; ++i) {
      const int sextet = Sextet(text[at + static_cast<std::size_t>(i)]);
      if (sextet < 0) return std::nullopt;
      // The first character takes the top six bits: "AQID" is 0, 16, 8, 3, which makes 0x010203
      // and the bytes 1, 2, 3.
      group |= static_cast<std::uint32_t>(sextet) << (18 - 6 * i);
    }
    for (int i = 0; i < 3 - padding; ++i) bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * i)));
  }
  return bytes;
}

}  // namespace platform
