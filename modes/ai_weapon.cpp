/*
 * Picks a row of factors by difficulty and multiplies the weapon rows by it in place, so a second
 * call would compound the first.
 */
#include "modes/ai_weapon.h"

#include "platform/base/log.h"

namespace {

struct DifficultyScale {
  float speed = 1, recoilAndSpread = 1, range = 1;
  std::int32_t reward = 1;
  float damage = 1, interval = 1;
};

const DifficultyScale* ScaleOf(std::int32_t difficulty) {
  // Indexed by difficulty, with factors in the order of the struct's fields. At 2, a damage of 9
  // becomes 9.9, an interval of 0.45 s becomes 0.405 and a recoil of 4 about 2.67.
  static const DifficultyScale kScales[] = {
      {0.9f, 1.5f, 1, 1, 1, 1},
      {},
      {1.2f, 1 / 1.5f, 1.2f, 2, 1.1f, 0.9f},
      {1.2f, 0.5f, 2, 3, 2, 0.8f},
  };
  if (difficulty < 0 || difficulty > 3) return nullptr;
  return &kScales[difficulty];
}

}  // namespace

void ScaleForDifficulty(std::vector<AiWeapon>& rows, std::int32_t difficulty) {
  if (difficulty == -1) {
    platform::Log::Error("setting not working");
    return;
  }
  const DifficultyScale* scale = ScaleOf(difficulty);
  if (!scale) return;
  for (AiWeapon& row : rows) {
    row.SpeedMultiplier *= scale->speed;
    row.recoil *= scale->recoilAndSpread;
    row.Spread *= scale->recoilAndSpread;
    row.AttackRange *= scale->range;
    row.KillRewardMin *= scale->reward;
    row.KillRewardMax *= scale->reward;
    row.damage *= scale->damage;
    row.Interval *= scale->interval;
  }
}
