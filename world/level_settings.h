// The level's environment and permissions. Only the AI permission exists so far.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class LevelSettings : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<LevelSettings>> Instance;
  // AI may move on this level outside Siege.
  bool AiEnabled = true;

  void Awake() override { Instance = this; }
};
