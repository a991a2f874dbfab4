// Advertising. Only the requests that the rest of the game makes exist so far: the paced one counts
// the requests, the delayed one does nothing; showing advertisements comes with advertising itself.
#pragma once

#include <cstdint>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class Ad : public platform::Behaviour {
 public:
  // Counted requests passed over since the last advertisement shown.
  static inline platform::PeerLocal<std::int32_t> delayElapsed{0};

  static inline platform::PeerLocal<platform::Ref<Ad>> instance;

  static void ShowAdWithDelay();
  void ShowAdAfterSeconds(float) {}

  void Awake() override { instance = this; }
};
