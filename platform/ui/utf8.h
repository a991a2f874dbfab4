// The few UTF-8 operations text editing needs. Malformed bytes are skipped, never trusted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The code points of `text`, without malformed sequences.
std::vector<char32_t> DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);
std::size_t CountCodePoints(std::string_view text);
// Removes the last code point; false when the text was empty.
bool PopLastCodePoint(std::string& text);

}  // namespace platform
