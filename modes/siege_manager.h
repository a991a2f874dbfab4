// The Siege round. Only the check for survivors and the local player's medkits exist so far.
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

  // Host: loses the siege when no player is alive.
  void CheckAlivePlayers();
  // The heal button: uses one medkit, when there is one, to heal the local player.
  void OnHeal();

  void Awake() override;
};
