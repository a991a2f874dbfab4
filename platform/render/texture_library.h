// Pictures by name, for what names a texture in content (UI sprites): one made in code and
// registered under its name, or a PNG under content/ by its relative path.
#pragma once

#include <string_view>

#include "platform/render/texture.h"

namespace platform {

class TextureLibrary {
 public:
  // The registered texture of that name, else the PNG read once and kept; none, with one error
  // line per name, when it cannot be read.
  static TexturePtr Find(std::string_view name);
  // Replaces what the name finds from now on (a procedural icon).
  static void Register(std::string_view name, TexturePtr texture);
  // Forgets registered and cached textures (tests that rewrite content).
  static void Clear();
};

}  // namespace platform
