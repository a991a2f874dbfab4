// The Siege wave table. Entry k plays wave k; every wave past the last entry plays the last one.
#pragma once

#include <cstdint>
#include <vector>

#include "modes/siege_wave.h"

struct SiegeWavesData {
  std::vector<SiegeWave> waves;

  // The entry of a wave index (from 0), or none when the table is empty.
  const SiegeWave* ForWave(std::int32_t wave) const {
    if (waves.empty()) return nullptr;
    const std::int32_t last = static_cast<std::int32_t>(waves.size()) - 1;
    return &waves[static_cast<std::size_t>(wave < 0 ? 0 : (wave > last ? last : wave))];
  }
};
