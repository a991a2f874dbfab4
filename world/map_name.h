// What a custom map may be called: the same rules on every device, so a map file moves between them.
#pragma once

#include <string_view>

namespace map_name {

constexpr std::size_t kShortest = 3;
constexpr std::size_t kLongest = 20;

// False for an empty name, a name that is not UTF-8, or one holding a control character or any of
// < > : " / \ | ? *.
bool CharactersAllowed(std::string_view name);
// 3 to 20 UTF-16 units with allowed characters: the names a new map can be given.
bool Allowed(std::string_view name);

}  // namespace map_name
