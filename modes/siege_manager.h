// The Siege round. Only its start, the wave number, the check for survivors and the local player's
// medkits exist so far.
#pragma once

#include <cstdint>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class SiegeManager : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<SiegeManager>> instance;
  // The local player's medkits, on every peer.
  std::int32_t MedKits = 0;
  // Host: the siege has begun.
  bool GameStarted = false;
  // Index of the current wave, from 0.
  std::int32_t wave = 0;

  // Host: starts the siege once per match; later calls are ignored.
  void Begin();
  // The number on the loss screen: the current wave index plus one.
  std::int32_t GetWaveCount() const { return wave + 1; }

  // Host: loses the siege when no player is alive.
  void CheckAlivePlayers();
  // The heal button: uses one medkit, when there is one, to heal the local player.
  void OnHeal();

  void Awake() override;
};
