// The level's environment and permissions: whether AI may move and whether it is night.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class LevelSettings : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<LevelSettings>> Instance;
  // AI may move on this level outside Siege.
  bool AiEnabled = true;
  // The level is played at night: the AI soldiers carry lights.
  bool night = false;

  void Awake() override { Instance = this; }
};
