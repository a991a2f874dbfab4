// The second network for tests: it records every call in order, draws nothing, and answers as the
// test says: failing loads, whether the interstitial is ready, and whether showing it succeeds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ads/sdk/ruzz_ad_network.h"

class ScriptedRuzzNetwork : public RuzzAdNetwork {
 public:
  void SetSdkKey(const std::string& key) override;
  void Initialize() override;
  void CreateBanner(const std::string& unitId) override { calls.push_back("CreateBanner " + unitId); }
  void SetBannerBackgroundColor(const std::string& unitId, platform::Color color) override;
  void ShowBanner(const std::string& unitId) override { calls.push_back("ShowBanner " + unitId); }
  void HideBanner(const std::string& unitId) override { calls.push_back("HideBanner " + unitId); }
  // Loads at once, or fails while failing loads are left.
  void LoadInterstitial(const std::string& unitId) override;
  bool IsInterstitialReady(const std::string&) const override { return ready; }
  // Raises displayed, or display failed when told to.
  void ShowInterstitial(const std::string& unitId) override;
  // The player closes the interstitial.
  void Hide(const std::string& unitId) { OnInterstitialHidden.Invoke(unitId); }

  // Calls with their unit, e.g. "LoadInterstitial 0123456789abcdef"; "SetSdkKey" goes in without its key.
  int Count(std::string_view call) const;

  std::vector<std::string> calls;
  std::string sdkKey;
  platform::Color bannerColor{0, 0, 0, 0};
  int failingLoads = 0;
  bool ready = false;
  bool displayFails = false;
};
