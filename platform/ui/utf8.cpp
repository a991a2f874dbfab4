/*
 * Converts between UTF-8 and code points and edits strings by whole characters. Decoding checks
 * each sequence fully and drops what is malformed, while counting and removing only look for
 * continuation bytes and expect well-formed text.
 */
#include "platform/ui/utf8.h"

namespace platform {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of a sequence from its first byte, or 0 for a byte that cannot start one.
int SequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII.
  if ((c & 0xE0) == 0xC0) return c >= 0xC2 ? 2 : 0;
  if ((c & 0xF0) == 0xE0) return 3;
  // Lead bytes above 0xF4 would pass 0x10FFFF.
  if ((c & 0xF8) == 0xF0) return c <= 0xF4 ? 4 : 0;
  return 0;
}

}  // namespace

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto first = static_cast<unsigned char>(text[i]);
    int length = SequenceLength(first);
    // Also catches a sequence cut off by the end of the text, before its bytes are read.
    if (length == 0 || i + length > text.size()) {
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t cp = length == 1 ? first : first & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      valid = valid && IsContinuation(c);
      cp = (cp << 6) | (c & 0x3F);
    }
    bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (!valid || overlong || surrogate || cp > 0x10FFFF) {
      // Skips one byte, not the whole length, so a good character right after a broken lead byte
      // is kept.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

// Does not check the code point. Ж, 0x416, becomes 0xD0 0x96.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t CountCodePoints(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return n;
}

bool PopLastCodePoint(std::string& text) {
  if (text.empty()) return false;
  std::size_t end = text.size() - 1;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
  text.erase(end);
  return true;
}

}  // namespace platform
