#include "modes/gamemode_manager.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "combat/weapon_controller.h"
#include "platform/object/random.h"
#include "platform/object/world.h"

platform::Vector3 GamemodeManager::GetSpawnPoint() {
  const char* tag = CurrentGamemode.Get() == Gamemode::Siege ? "SiegeSpawnpoint" : "Spawnpoint";
  std::vector<platform::GameObject*> points = platform::World::Current()->FindGameObjectsWithTag(tag);
  if (points.empty()) return platform::Vector3(0);
  int pick = platform::Random::Current().Range(0, static_cast<int>(points.size()));
  return points[static_cast<std::size_t>(pick)]->transform().Position();
}

namespace {

bool Named(const WeaponData& row, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), row.name) != names.end();
}

}  // namespace

std::vector<std::shared_ptr<InventoryItem>> GamemodeManager::GetLoadout() {
  std::vector<std::shared_ptr<InventoryItem>> items;
  WeaponController* rig = WeaponController::instance.Get().Get();
  if (!rig) return items;
  const Gamemode mode = CurrentGamemode.Get();
  for (WeaponData& row : rig->weapons) {
    std::int32_t magazine = row.MaxAmmo;
    if (mode == Gamemode::Demolition) {
      if (row.WeaponDisabled) continue;
      if (row.name == "BuildingHammer") magazine = row.MaxAmmo *= 2;
    } else if (mode == Gamemode::Siege) {
      if (!Named(row, {"SledgeHammer", "BuildingHammer", "M1911"})) continue;
    } else {
      if (!Named(row, {mode == Gamemode::Building ? "BuildingHammer" : "SledgeHammer"})) continue;
      magazine = row.MaxAmmo * 5;
    }
    items.push_back(std::make_shared<InventoryItem>(&row, magazine, row.StartReserveAmmo));
  }
  return items;
}

bool GamemodeManager::pvpAllowed() {
  const Gamemode mode = CurrentGamemode.Get();
  if (mode == Gamemode::Siege || mode == Gamemode::Building) return false;
  GamemodeManager* manager = instance.Get().Get();
  return manager && manager->PvpEnabled;
}

void GamemodeManager::Awake() { instance = this; }
