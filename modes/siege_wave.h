// One row of the Siege wave table: how many operators a wave sends before the difficulty multiplier,
// and the AI weapon names each of them draws one from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SiegeWave {
  std::int32_t OperatorsCount = 0;
  // Names of rows of the operator's AiWeapons.
  std::vector<std::string> Weapons;
};
