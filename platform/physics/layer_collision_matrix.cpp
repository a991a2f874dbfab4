/*
 * Keeps one mask per layer, with a bit set for each layer it collides with, and fills the masks
 * from the layer table. SetIgnore changes both layers' masks together, so the relation stays
 * symmetric and Collides needs to look at one mask only.
 */
#include "platform/physics/layer_collision_matrix.h"

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/object/content.h"

namespace platform {

LayerCollisionMatrix LayerCollisionMatrix::FromContent() {
  auto table = Content::ReadJson("tables/layers.json");
  // Without a readable table every pair collides.
  return table ? FromJson(*table) : LayerCollisionMatrix();
}

LayerCollisionMatrix LayerCollisionMatrix::FromJson(const nlohmann::json& table) {
  LayerCollisionMatrix matrix;
  if (!table.is_object() || !table.contains("collisions")) return matrix;
  const nlohmann::json& section = table["collisions"];
  if (!section.is_object() || !section.contains("ignore") || !section["ignore"].is_array()) {
    Log::Error("tables/layers.json: \"collisions\" needs an \"ignore\" list of layer name pairs");
    return matrix;
  }
  for (const nlohmann::json& pair : section["ignore"]) {
    const bool names = pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string();
    // A malformed pair takes the same -1 as an unknown name, so one check below handles both, and
    // the strings are read only after their types are known.
    const int a = names ? Layers::NameToLayer(pair[0].get<std::string>()) : -1;
    const int b = names ? Layers::NameToLayer(pair[1].get<std::string>()) : -1;
    if (a < 0 || b < 0) {
      Log::Error("tables/layers.json: collision pair " + pair.dump() + " does not name two known layers");
      continue;
    }
    matrix.SetIgnore(a, b, true);
  }
  return matrix;
}

bool LayerCollisionMatrix::Collides(int a, int b) const { return (MaskFor(a) & Layers::Bit(b)) != 0; }

void LayerCollisionMatrix::SetIgnore(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("Layer collision: layers must be 0..31");
    return;
  }
  auto& ma = masks_[static_cast<std::size_t>(a)];
  auto& mb = masks_[static_cast<std::size_t>(b)];
  if (ignore) {
    // Ignoring layers 3 and 5 clears bit 5 in mask 3 and bit 3 in mask 5.
    ma &= ~Layers::Bit(b);
    mb &= ~Layers::Bit(a);
  } else {
    ma |= Layers::Bit(b);
    mb |= Layers::Bit(a);
  }
}

}  // namespace platform
