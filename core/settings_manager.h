// The settings screen, built row by row from the settings table, and the switches it publishes for
// gameplay. Each row keeps its value in the preference store and applies it at once; the statics keep
// the last applied value across scenes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/render/light.h"
#include "platform/render/post_effects.h"

class SettingsManager : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<SettingsManager>> instance;
  static inline platform::PeerLocal<bool> EnableFrameCounter{false};
  static inline platform::PeerLocal<bool> EnableMemoryDisplay{false};
  static inline platform::PeerLocal<bool> AimAssist{false};
  static inline platform::PeerLocal<bool> Gore{false};
  // Reload by itself when the magazine runs empty.
  static inline platform::PeerLocal<bool> AutoReload{false};
  static inline platform::PeerLocal<bool> LeftShootButtonEnabled{false};
  // 0 Disabled, 1 Reduced, 2 Ultra.
  static inline platform::PeerLocal<std::int32_t> DebrisQuality{0};
  static inline platform::PeerLocal<float> SensetivityMultip{1.0f};
  // Seconds a dead body and its dropped weapon stay: 0 for good, -1 for no body at all.
  static inline platform::PeerLocal<float> BodyDespawnTime{0.0f};

  // The post-processing volumes the graphics rows switch; the HUD also desaturates the first.
  platform::Ref<platform::ColorAdjustments> ColorAdjPp;
  platform::Ref<platform::Bloom> BloomPp;
  // Where the rows go, inside a scroll view of the panel.
  platform::Ref<platform::Transform> SettingsParent;
  // The scene's directional light: the shadow row, and the level's night look.
  platform::Ref<platform::Light> sun;
  // The hidden tap counter and the time left before it starts again.
  std::int32_t estr = 0;
  float del = 0;

  // The panel is the object's first child.
  void OpenSettings();
  // Hides the panel and hands control back to the pause menu or the main menu.
  void CloseSettings();
  bool SettingsOpened() const;
  void scrollToTop();
  // Builds every row anew, each applying its stored value.
  void ReloadSettings();
  // Applies one value; an unknown key, or a list value outside its options, does nothing.
  void ApplySetting(std::string_view settingId, std::int32_t setting);
  void PlaceLabel(std::string_view text);
  void CreateSetting(std::string_view SettingName, std::string_view SettingIdentifier, bool defaultOption);
  void CreateSetting(std::string_view SettingName, std::string_view SettingIdentifier,
                     const std::vector<std::string>& options, std::int32_t defaultOption);
  void CreateNicknameField();
  // Ten taps, each within a second of the one before, set the preference "estr"; any other tap clears it.
  void Estr();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  // The panel's controls call these by name.
  static void RegisterHandlers();

 private:
  void BuildRows();
  void FindSun();
  bool reloading_ = false;
  bool reloadAgain_ = false;
};
