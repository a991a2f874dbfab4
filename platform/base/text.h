// UTF-8 text helpers that never read past the input and never depend on the C locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

inline constexpr char32_t kReplacement = U'\uFFFD';

// Decodes the character at `pos` and moves `pos` past it. An ill-formed sequence yields
// U+FFFD and consumes its longest valid-looking start (at least one byte), so decoding a
// broken text gives one replacement per broken piece, as browsers do.
char32_t DecodeNext(std::string_view utf8, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);

std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// UTF-16LE bytes, as a peer sends them, to UTF-8; an odd last byte is left out.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);
// UTF-8 to UTF-16LE bytes, as a peer sends its name.
std::vector<std::uint8_t> Utf8ToUtf16Le(std::string_view utf8);
// The length `Utf8ToUtf16(utf8)` would have.
std::size_t Utf16Length(std::string_view utf8);

// The same text with every ill-formed sequence replaced by U+FFFD (text from the network, say).
std::string ReplaceInvalid(std::string_view utf8);

// The number of characters (code points; each broken piece counts as one).
std::size_t CountCharacters(std::string_view utf8);
// Removes the last character; false when the text was empty.
bool PopLastCharacter(std::string& utf8);

// The longest start of `utf8` of at most `maxBytes` bytes that ends on a whole character.
std::string_view CutUtf8(std::string_view utf8, std::size_t maxBytes);

// Lower-cases Latin (ASCII, Latin-1, Latin Extended-A) and Cyrillic letters; any other
// character is kept. Ill-formed sequences become U+FFFD.
std::string ToLower(std::string_view utf8);
char32_t ToLower(char32_t codePoint);
// Upper-cases ASCII, Latin-1 and the basic Cyrillic letters; any other character is kept.
std::string ToUpper(std::string_view utf8);

// Removes leading and trailing white space: ASCII white space and the Unicode space characters.
std::string_view Trim(std::string_view utf8);

}  // namespace platform::text
