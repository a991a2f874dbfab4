/*
 * Decodes, converts and edits UTF-8 text one code point at a time. DecodeNext is the base: it
 * reads one code point at a position, moves the position on and yields kReplacement for malformed
 * bytes, so the functions that loop over it accept any input and always finish. AppendUtf8 is its
 * counterpart for writing. Case mapping covers ASCII, Latin and Cyrillic letters through fixed
 * ranges and depends on no locale.
 */
#include "platform/base/text.h"

namespace platform::text {
namespace {

// What a lead byte promises: how many continuation bytes follow, its payload bits and the
// allowed range of the first continuation byte (narrowed to rule out overlong forms,
// surrogates and values above U+10FFFF).
struct Lead {
  // Stays -1 for a byte that cannot start a character, such as a stray continuation byte.
  int continuations = -1;
  char32_t bits = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

Lead ReadLead(unsigned char byte) {
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (byte >= 0xC2 && byte <= 0xDF) return {1, byte & 0x1Fu};
  if (byte == 0xE0) return {2, byte & 0x0Fu, 0xA0};
  // ED A0 would begin U+D800, the first surrogate, so the second byte stops at 0x9F.
  if (byte == 0xED) return {2, byte & 0x0Fu, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2, byte & 0x0Fu};
  if (byte == 0xF0) return {3, byte & 0x07u, 0x90};
  if (byte == 0xF4) return {3, byte & 0x07u, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, byte & 0x07u};
  return {};
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// True for the upper-case half of a block where upper and lower case alternate from `first`.
bool AlternatingUpper(char32_t c, char32_t first, char32_t last) {
  return c >= first && c <= last && (c - first) % 2 == 0;
}

char32_t LatinExtendedALower(char32_t c) {
  if (c == 0x130) return U'i';  // İ lower-cases to a plain i
  if (c == 0x178) return 0xFF;  // Ÿ pairs with ÿ in Latin-1
  // The parity of upper case flips between these runs: even from 0x100, odd from 0x139, even from
  // 0x14A, odd from 0x179. One range across them would turn lower-case letters into their
  // neighbours.
  bool upper = (AlternatingUpper(c, 0x100, 0x12E) || AlternatingUpper(c, 0x132, 0x136) ||
                AlternatingUpper(c, 0x139, 0x147) || AlternatingUpper(c, 0x14A, 0x176) ||
                AlternatingUpper(c, 0x179, 0x17D));
  return upper ? c + 1 : c;
}

char32_t CyrillicLower(char32_t c) {
  if (c <= 0x40F) return c + 0x50;  // Ѐ..Џ, with Ё, Є, І, Ї, Ў
  if (c <= 0x42F) return c + 0x20;  // А..Я
  // This letter's partner is not the next code point but sits at the far end of the run
  // 0x4C1..0x4CE, so it is handled before the alternating ranges.
  if (c == 0x4C0) return 0x4CF;
  bool upper = (AlternatingUpper(c, 0x460, 0x480) || AlternatingUpper(c, 0x48A, 0x4BE) ||
                AlternatingUpper(c, 0x4C1, 0x4CD) || AlternatingUpper(c, 0x4D0, 0x52E));
  return upper ? c + 1 : c;
}

bool IsSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

// Unless pos is already at the end, at least one byte is consumed, and the loops below rely on
// that to finish. The result is never a surrogate taken from the text.
char32_t DecodeNext(std::string_view utf8, std::size_t& pos) {
  if (pos >= utf8.size()) return kReplacement;
  auto first = static_cast<unsigned char>(utf8[pos++]);
  if (first < 0x80) return first;
  Lead lead = ReadLead(first);
  if (lead.continuations < 0) return kReplacement;
  char32_t codePoint = lead.bits;
  for (int i = 0; i < lead.continuations; ++i) {
    if (pos >= utf8.size()) return kReplacement;
    auto byte = static_cast<unsigned char>(utf8[pos]);
    // The offending byte is not consumed, so it gets its own turn: E2 41 yields kReplacement and
    // then 'A'.
    if (byte < lead.low || byte > lead.high) return kReplacement;
    // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9, é.
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
    ++pos;
    // Only the first continuation byte has a narrowed range; later ones may be anything in 80..BF.
    lead.low = 0x80;
    lead.high = 0xBF;
  }
  return codePoint;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
  auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t c = DecodeNext(utf8, pos);
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // Splits the 20 bits above 0x10000 into two halves: U+1F600 leaves 0xF600, which becomes
      // D83D and DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    bool high = c >= 0xD800 && c <= 0xDBFF;
    // A surrogate without its partner skips this branch and is replaced in AppendUtf8.
    if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      // The increment consumes the low half, so the loop does not see it again as a lone
      // surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
  std::u16string utf16;
  utf16.reserve(bytes.size() / 2);
  // An odd last byte makes no complete unit and is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    utf16.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return Utf16ToUtf8(utf16);
}

std::vector<std::uint8_t> Utf8ToUtf16Le(std::string_view utf8) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : Utf8ToUtf16(utf8)) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  // Code points from 0x10000 up take a surrogate pair and count as two.
  for (std::size_t pos = 0; pos < utf8.size();) units += DecodeNext(utf8, pos) < 0x10000 ? 1 : 2;
  return units;
}

// Returns a view into the caller's bytes, cut where a character starts. With "aé" (three bytes)
// and maxBytes 2, characters start at 0 and 1 and the next position is 3, so end stays 1 and "a"
// is left.
std::string_view CutUtf8(std::string_view utf8, std::size_t maxBytes) {
  // The loop below also needs this return: it ends only if the text reaches past maxBytes.
  if (utf8.size() <= maxBytes) return utf8;
  std::size_t end = 0;
  for (std::size_t pos = 0; pos <= maxBytes;) {
    end = pos;
    DecodeNext(utf8, pos);
  }
  return utf8.substr(0, end);
}

char32_t ToLower(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // À..Þ except ×
  if (c >= 0x100 && c <= 0x17F) return LatinExtendedALower(c);
  if (c >= 0x400 && c <= 0x52F) return CyrillicLower(c);
  return c;
}

std::string ToLower(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) AppendUtf8(out, ToLower(DecodeNext(utf8, pos)));
  return out;
}

namespace {

char32_t ToUpper(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 0x20 : c;
  // ÿ (0xFF) is left out because its upper case is U+0178, not 0x20 below it.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // à..þ except ÷
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;              // а..я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;              // ѐ..џ, with ё, є, і, ї, ў
  return c;
}

}  // namespace

std::string ToUpper(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) AppendUtf8(out, ToUpper(DecodeNext(utf8, pos)));
  return out;
}

// Returns a view into the input, so it lives no longer than that text. Text of spaces alone leaves
// begin and end at 0 and gives an empty view.
std::string_view Trim(std::string_view utf8) {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool found = false;
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t start = pos;
    if (IsSpace(DecodeNext(utf8, pos))) continue;
    if (!found) begin = start;
    found = true;
    // Moves past each character that is not a space, so inner spaces are kept and only trailing
    // ones fall outside.
    end = pos;
  }
  return utf8.substr(begin, end - begin);
}

std::size_t CountCharacters(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++count) DecodeNext(utf8, pos);
  return count;
}

bool PopLastCharacter(std::string& utf8) {
  if (utf8.empty()) return false;
  // Steps back over continuation bytes (binary 10xxxxxx) to the lead byte: for 61 C3 A9 end goes
  // from 2 to 1, and the erase leaves "a". It removes one code point, so a letter followed by a
  // combining mark loses only the mark.
  std::size_t end = utf8.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  utf8.erase(end);
  return true;
}

// Well-formed text comes back byte for byte; only malformed sequences change.
std::string ReplaceInvalid(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) AppendUtf8(out, DecodeNext(utf8, pos));
  return out;
}

}  // namespace platform::text
