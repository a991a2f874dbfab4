#include "modes/gamemode_manager.h"

#include <vector>

#include "platform/object/random.h"
#include "platform/object/world.h"

platform::Vector3 GamemodeManager::GetSpawnPoint() {
  const char* tag = CurrentGamemode.Get() == Gamemode::Siege ? "SiegeSpawnpoint" : "Spawnpoint";
  std::vector<platform::GameObject*> points = platform::World::Current()->FindGameObjectsWithTag(tag);
  if (points.empty()) return platform::Vector3(0);
  int pick = platform::Random::Current().Range(0, static_cast<int>(points.size()));
  return points[static_cast<std::size_t>(pick)]->transform().Position();
}

void GamemodeManager::Awake() { instance = this; }
