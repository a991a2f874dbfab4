// The settings screen and the switches it sets. Only the debris quality, the aim assist and the
// look sensitivity exist so far.
#pragma once

#include <cstdint>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"

class SettingsManager : public platform::Behaviour {
 public:
  // 0 Disabled, 1 Reduced, 2 Ultra.
  static inline platform::PeerLocal<std::int32_t> DebrisQuality{0};
  // Off until the settings screen can switch it on.
  static inline platform::PeerLocal<bool> AimAssist{false};
  static inline platform::PeerLocal<float> SensetivityMultip{1.0f};
};
