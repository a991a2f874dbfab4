// The Siege round. Only the check for survivors exists so far.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class SiegeManager : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<SiegeManager>> instance;

  // Host: loses the siege when no player is alive.
  void CheckAlivePlayers();

  void Awake() override;
};
