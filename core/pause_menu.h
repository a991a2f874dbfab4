// The pause panel of a game scene. Only pausing and resuming exist so far; the panel is the first child
// of its object.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class PauseMenu : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<PauseMenu>> instance;

  // Flips the panel. The game keeps running while it is open.
  void ResumeOrPauseButton();

  void Awake() override;
};
