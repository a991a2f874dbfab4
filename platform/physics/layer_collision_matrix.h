// Which pairs of layers collide. Every pair does unless the "collisions" section of
// content/tables/layers.json lists it under "ignore", as pairs of layer names.
#pragma once

#include <array>

#include <nlohmann/json_fwd.hpp>

#include "platform/object/layers.h"

namespace platform {

class LayerCollisionMatrix {
 public:
  LayerCollisionMatrix() { masks_.fill(Layers::kAll); }
  // Reads the "collisions" section of the layer table; a malformed entry is logged and skipped.
  static LayerCollisionMatrix FromContent();
  static LayerCollisionMatrix FromJson(const nlohmann::json& table);

  bool Collides(int a, int b) const;
  void SetIgnore(int a, int b, bool ignore);
  // The layers that collide with `layer`.
  LayerMask MaskFor(int layer) const { return layer >= 0 && layer < 32 ? masks_[static_cast<std::size_t>(layer)] : 0; }

 private:
  std::array<LayerMask, 32> masks_;
};

}  // namespace platform
