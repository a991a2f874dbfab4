// One weapon an AI soldier can carry, as authored on its template, and the match difficulty's
// scaling of such rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/object/game_object.h"
#include "platform/object/ref.h"

struct AiWeapon {
  // The name by which the weapon is chosen (the siege wave table, the bots).
  std::string WeaponName;
  // The model in the soldier's hands; only the selected weapon's is shown.
  platform::Ref<platform::GameObject> WeaponInHands;
  // The sound played for each shot.
  std::string ShootSound;
  // Metres; the controllers engage inside it.
  float AttackRange = 10;
  // The money reward for killing a soldier carrying it: from the minimum up to the maximum, exclusive.
  std::int32_t KillRewardMin = 10;
  std::int32_t KillRewardMax = 30;
  // Becomes the soldier's speed scaler.
  float SpeedMultiplier = 1;
  // Damage per hit.
  float damage = 0;
  // Seconds between shots.
  float Interval = 0;
  // Degrees; each shot lifts the spine by half of it up to all of it.
  float recoil = 0;
  // Degrees; each shot's direction turns by up to this much about each axis.
  float Spread = 0;
  // The animator's hold pose while the weapon is held.
  std::int32_t HoldTypeAnimId = 0;
  // Shots show the muzzle flash.
  bool MuzzleFlash = true;
};

// Scales every row once for the match option "difficulty" (0 easy to 3 hardest, 1 unchanged); -1, the
// option missing, logs "setting not working" and changes nothing, as does any other value.
void ScaleForDifficulty(std::vector<AiWeapon>& rows, std::int32_t difficulty);
