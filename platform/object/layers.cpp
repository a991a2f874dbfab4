/*
 * Translates between layer names, numbers 0..31 and bit masks through one table, read from JSON on
 * first use and kept for the rest of the run.
 */
#include "platform/object/layers.h"

#include <array>

#include "platform/base/log.h"
#include "platform/object/content.h"

namespace platform {
namespace {

struct LayerTable {
  std::array<std::string, 32> names;

  LayerTable() {
    names[0] = "Default";
    auto json = Content::ReadJson("tables/layers.json");
    if (!json || !json->contains("layers") || !(*json)["layers"].is_object()) {
      Log::Error("tables/layers.json has no \"layers\" object; only \"Default\" is known");
      return;
    }
    for (const auto& [key, value] : (*json)["layers"].items()) {
      int index = -1;
      try {
        // A key that does not start with a number throws and leaves index at -1, so the check
        // below reports it and loading goes on.
        index = std::stoi(key);
      } catch (...) {
      }
      if (index < 0 || index > 31 || !value.is_string()) {
        Log::Error("tables/layers.json: layer \"" + key + "\" is not a number 0..31 with a name");
        continue;
      }
      names[static_cast<std::size_t>(index)] = value.get<std::string>();
    }
  }
};

const LayerTable& Table() {
  static LayerTable table;
  return table;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  const auto& names = Table().names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Unnamed slots are empty and must not match an empty name; of two equal names the lower
    // number wins.
    if (!names[i].empty() && names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string none;
  return layer >= 0 && layer < 32 ? Table().names[static_cast<std::size_t>(layer)] : none;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask = 0;
  // An unknown name gives -1, whose bit is 0, so it adds nothing.
  for (std::string_view n : names) mask |= Bit(NameToLayer(n));
  return mask;
}

}  // namespace platform
