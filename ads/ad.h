// Advertising. Only the paced request that the rest of the game makes exists so far: it counts the
// requests; showing advertisements at a paced rate comes with advertising itself.
#pragma once

#include <cstdint>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"

class Ad : public platform::Behaviour {
 public:
  // Counted requests passed over since the last advertisement shown.
  static inline platform::PeerLocal<std::int32_t> delayElapsed{0};

  static void ShowAdWithDelay();
};
