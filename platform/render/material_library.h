// Materials written as content: content/materials/<name>.json, or inline in a component's fields.
//   {"color": [0.8, 0.1, 0.1], "emission": [0, 0, 0], "transparent": false, "texture": "textures/brick.png",
//    "floats": {"_Glossiness": 0.2}, "colors": {"_TintColor": "#ff8800"}}
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/render/material.h"

namespace platform {

class MaterialLibrary {
 public:
  // One shared material per name for the whole process, so renderers that name the same material
  // compare equal; none, with an error line, when the file is missing or malformed.
  static MaterialPtr Find(std::string_view name);
  // A material from its JSON description; none with `error` set when a value is malformed.
  static MaterialPtr FromJson(std::string name, const nlohmann::json& json, std::string& error);
  // Forgets the cached materials (tests that rewrite content).
  static void Clear();
};

}  // namespace platform
