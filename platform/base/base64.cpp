/*
 * Converts bytes to base64 text and back in groups of three bytes and four characters, each packed
 * through a 24-bit integer. The encoder pads a short tail with '='. The decoder works group by
 * group and gives up on the whole text at the first character that Sextet refuses.
 */
#include "platform/base/base64.h"

namespace platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (left > 2) group |= bytes[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    // A lone 'f' (0x66) splits into sextets 25 and 32, so it is written as "Zg==".
    out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    // Only the last group may be padded; a '=' anywhere else is no sextet and refuses the text.
    const bool last = at + 4 == text.size();
    // Counts '=' back from the end: "Zg==" gives 2, while "Zg=a" gives 0, which leaves its '=' to
    // be refused by Sextet below.
    const int padding = last && text[at + 3] == '=' ? 1 + (text[at + 2] == '=') : 0;
    std::uint32_t group = 0;
    for (int i = 0; i < 4 - padding; ++i) {
      const int sextet = Sextet(text[at + static_cast<std::size_t>(i)]);
      if (sextet < 0) return std::nullopt;
      group |= static_cast<std::uint32_t>(sextet) << (18 - 6 * i);
    }
    for (int i = 0; i < 3 - padding; ++i) bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * i)));
  }
  return bytes;
}

}  // namespace platform
