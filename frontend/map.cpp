/*
 * Answers whether a map belongs in a mode's list by reading the flag for that mode; a mode without
 * a case is listed nowhere.
 */
#include "frontend/map.h"

bool Map::ListedIn(GamemodeManager::Gamemode mode) const {
  switch (mode) {
    case GamemodeManager::Gamemode::Demolition: return gm_Demolition;
    case GamemodeManager::Gamemode::Siege: return gm_Siege;
    case GamemodeManager::Gamemode::Building: return gm_Building;
    case GamemodeManager::Gamemode::Deathmatch: return gm_Deathmatch;
  }
  return false;
}
