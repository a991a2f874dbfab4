// One row of the structure material table: which render materials it covers, how it sounds when
// it breaks, and whether fire eats it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/render/material.h"

struct StructureMaterial {
  std::string MaterialName;
  std::vector<platform::MaterialPtr> Materials;
  std::vector<std::string> BreakSounds;  // sounds of content/tables/sounds.json
  bool IsFlamable = false;

  // A uniformly drawn break sound, or none when the row has none.
  std::optional<std::string> GetRandomSound() const;
};
