/*
 * Records calls and raises the matching events before each call returns, so handlers must be
 * subscribed beforehand.
 */
#include "ads/sdk/scripted_ruzz_network.h"

#include <algorithm>

void ScriptedRuzzNetwork::SetSdkKey(const std::string& key) {
  calls.push_back("SetSdkKey");
  sdkKey = key;
}

void ScriptedRuzzNetwork::Initialize() {
  calls.push_back("Initialize");
  OnSdkInitialized.Invoke();
}

void ScriptedRuzzNetwork::SetBannerBackgroundColor(const std::string& unitId, platform::Color color) {
  calls.push_back("SetBannerBackgroundColor " + unitId);
  bannerColor = color;
}

void ScriptedRuzzNetwork::LoadInterstitial(const std::string& unitId) {
  calls.push_back("LoadInterstitial " + unitId);
  // One flag serves whichever unit was loaded last. With failingLoads at 1, this load fails and
  // the next succeeds.
  ready = failingLoads == 0;
  if (ready) {
    OnInterstitialLoaded.Invoke(unitId);
    return;
  }
  --failingLoads;
  OnInterstitialLoadFailed.Invoke(unitId);
}

void ScriptedRuzzNetwork::ShowInterstitial(const std::string& unitId) {
  calls.push_back("ShowInterstitial " + unitId);
  // Readiness is dropped even when the display is set to fail, so another load is needed before
  // the flag is true again.
  ready = false;
  if (displayFails) {
    OnInterstitialDisplayFailed.Invoke(unitId);
  } else {
    OnInterstitialDisplayed.Invoke(unitId);
  }
}

int ScriptedRuzzNetwork::Count(std::string_view call) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}
