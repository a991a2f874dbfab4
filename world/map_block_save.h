// One built block as the custom map file and the building registry keep it: its catalogue rows and
// its pose as built (world position, Euler degrees, local scale).
#pragma once

#include <cstdint>

#include "world/vector3d.h"

struct MapBlockSave {
  std::int32_t id = 0;          // row of the block catalogue
  std::int32_t materialId = 0;  // row of the material catalogue
  Vector3D position;
  Vector3D rotation;
  Vector3D scale;

  MapBlockSave() = default;
  MapBlockSave(std::int32_t row, std::int32_t paint, platform::Vector3 pos, platform::Vector3 rot, platform::Vector3 scl)
      : id(row), materialId(paint), position(pos), rotation(rot), scale(scl) {}
};
