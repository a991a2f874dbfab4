// The 32 named layers and their masks, from content/tables/layers.json.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

using LayerMask = std::uint32_t;

class Layers {
 public:
  static constexpr LayerMask kAll = 0xffffffffu;

  // The layer's number, or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  static LayerMask Bit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
};

}  // namespace platform
