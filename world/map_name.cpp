/*
 * Judges map names: Allowed checks the length in UTF-16 units, and CharactersAllowed then looks at
 * what the name holds.
 */
#include "world/map_name.h"

#include <string>

#include "platform/base/text.h"

namespace map_name {

bool CharactersAllowed(std::string_view name) {
  // If replacing invalid sequences changes the name, it was not valid UTF-8, and it is refused
  // before the conversion below.
  if (name.empty() || platform::text::ReplaceInvalid(name) != name) return false;
  constexpr std::u16string_view kForbidden = u"<>:\"/\\|?*";
  for (const char16_t unit : platform::text::Utf8ToUtf16(name)) {
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || kForbidden.find(unit) != std::u16string_view::npos) {
      return false;
    }
  }
  return true;
}

bool Allowed(std::string_view name) {
  const std::size_t length = platform::text::Utf16Length(name);
  return length >= kShortest && length <= kLongest && CharactersAllowed(name);
}

}  // namespace map_name
