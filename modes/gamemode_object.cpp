/*
 * On waking, checks the mode once and destroys its object on a mismatch outside Building.
 */
#include "modes/gamemode_object.h"

#include "platform/object/world.h"

void GamemodeObject::Awake() {
  const GamemodeManager::Gamemode current = GamemodeManager::CurrentGamemode.Get();
  if (gamemode == current || current == GamemodeManager::Gamemode::Building) return;
  GetWorld().Destroy(gameObject());
}
