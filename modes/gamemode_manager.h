// The game mode and its rules, one in every game scene. Only the mode, the ready report, the choice
// of spawn point, the starting weapons and player-versus-player damage exist so far.
#pragma once

#include <memory>
#include <vector>

#include "combat/inventory_item.h"
#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class GamemodeManager : public platform::NetworkBehaviour {
 public:
  enum class Gamemode { Demolition = 0, Siege = 1, Building = 2, Deathmatch = 3 };

  static inline platform::PeerLocal<Gamemode> CurrentGamemode{Gamemode::Demolition};
  static inline platform::PeerLocal<platform::Ref<GamemodeManager>> instance;

  // Whether weapons hurt players in Demolition and Deathmatch.
  bool PvpEnabled = false;

  // The local player came up; the siege ready gate comes with Siege.
  void PlayerReady() {}
  // A spawn position for the mode: a random "SiegeSpawnpoint" in Siege, else a random "Spawnpoint";
  // the zero vector when there is none.
  static platform::Vector3 GetSpawnPoint();
  // The mode's starting weapons, from the local weapon table in its order; in Demolition the building
  // hammer's magazine is doubled in the table itself, for the rest of the scene.
  static std::vector<std::shared_ptr<InventoryItem>> GetLoadout();
  // Weapon hits, explosions and rockets hurt players.
  static bool pvpAllowed();

  void Awake() override;
};
