// The settings screen and the switches it sets. Only the debris quality, the aim assist, the look
// sensitivity and what the HUD reads exist so far.
#pragma once

#include <cstdint>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/render/post_effects.h"

class SettingsManager : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<SettingsManager>> instance;
  static inline platform::PeerLocal<bool> EnableFrameCounter{false};
  static inline platform::PeerLocal<bool> EnableMemoryDisplay{false};
  // Off until the settings screen can switch it on.
  static inline platform::PeerLocal<bool> AimAssist{false};
  static inline platform::PeerLocal<bool> LeftShootButtonEnabled{false};
  // Reload by itself when the magazine runs empty; the settings screen switches it.
  static inline platform::PeerLocal<bool> AutoReload{false};
  // 0 Disabled, 1 Reduced, 2 Ultra.
  static inline platform::PeerLocal<std::int32_t> DebrisQuality{0};
  static inline platform::PeerLocal<float> SensetivityMultip{1.0f};
  // Seconds a dead body and its dropped weapon stay: 0 for good, -1 for no body at all.
  static inline platform::PeerLocal<float> BodyDespawnTime{0.0f};
  // The colour-adjustment post effect of the scene's render settings; the HUD desaturates it.
  platform::Ref<platform::ColorAdjustments> ColorAdjPp;

  // Shows the settings panel, the object's first child.
  void OpenSettings();

  void Awake() override;
};
