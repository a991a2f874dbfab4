// A headless world for the advertising tests: the scripted networks, settings of the tests' own with
// no lookup addresses, no stored country, captured log lines, and scene loads that build a bare menu
// (holding an Ad, as the game's menu does) at build index 0 and a bare game scene at any other.
#pragma once

#include <string>

#include "ads/ad.h"
#include "ads/ad_settings.h"
#include "ads/sdk/scripted_ad_networks.h"
#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/store/preference_store.h"

inline AdSettings TestAdSettings() {
  AdSettings settings;
  settings.bannerId = "banner-unit";
  settings.defaultAdId = "interstitial-unit";
  settings.RuzzBannerAdId = "ruzz-banner";
  settings.RuzzDefaultAdId = "ruzz-interstitial";
  settings.sdkKey = "sdk-key-of-the-tests";
  return settings;
}

class AdTestWorld {
 public:
  static constexpr float kFrame = 0.02f;

  explicit AdTestWorld(AdSettings settings = TestAdSettings()) {
    platform::Log::SetEcho(false);
    AdSettings::Override(std::move(settings));
    platform::PreferenceStore::Default().DeleteKey("country");
    platform::World::SetSceneLoader(&BuildBareScene);
  }
  ~AdTestWorld() { platform::Log::SetEcho(true); }

  Ad& AddAd() { return world.CreateGameObject("Ad").AddComponent<Ad>(); }
  // Loads the scene of `buildIndex` at the end of the next frame, and steps that frame.
  void Load(int buildIndex) {
    world.LoadScene(buildIndex);
    Frames(1);
  }
  void Frames(int count) { world.StepFrames(count, kFrame); }
  void Seconds(double seconds) { world.StepSeconds(static_cast<float>(seconds), kFrame); }
  // The Ad starts in its first frame and initialises its network a second later.
  void PastInit() { Seconds(1.1); }

  platform::World world{"ads"};
  platform::World::Scope scope{world};
  ScriptedAdNetworks networks = ScriptedAdNetworks::Install();
  platform::LogCapture log;

 private:
  static bool BuildBareScene(platform::World& world, const platform::SceneRequest& request) {
    world.BeginScene(request.buildIndex == 0 ? "Menu" : "Game", request.buildIndex);
    if (request.buildIndex == 0) world.CreateGameObject("Ad").AddComponent<Ad>();
    return true;
  }
};
