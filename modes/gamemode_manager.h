// The game mode and its rules, one in every game scene. Only the mode, the ready report and the
// choice of spawn point exist so far.
#pragma once

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class GamemodeManager : public platform::NetworkBehaviour {
 public:
  enum class Gamemode { Demolition = 0, Siege = 1, Building = 2, Deathmatch = 3 };

  static inline platform::PeerLocal<Gamemode> CurrentGamemode{Gamemode::Demolition};
  static inline platform::PeerLocal<platform::Ref<GamemodeManager>> instance;

  // The local player came up; the siege ready gate comes with Siege.
  void PlayerReady() {}
  // A spawn position for the mode: a random "SiegeSpawnpoint" in Siege, else a random "Spawnpoint";
  // the zero vector when there is none.
  static platform::Vector3 GetSpawnPoint();

  void Awake() override;
};
