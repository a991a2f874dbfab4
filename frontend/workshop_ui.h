// The map workshop panel (its first child), which tells how to share map files.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class WorkshopUi : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<WorkshopUi>> instance;

  void ToggleUi();

  void Awake() override { instance = this; }
};
