// The first network's stand-in for playing: initialisation succeeds at once, loads complete on the
// next frame, the banner is a panel labelled "Ad" and the interstitial a full-screen panel.
#pragma once

#include "ads/sdk/default_ad_network.h"

class PlaceholderDefaultNetwork : public DefaultAdNetwork {
 public:
  static constexpr const char* kStatus = "Placeholder advertising ready";

  void SetDefaultRequestConfiguration() override {}
  void Initialize(std::function<void(const std::string& status)> onDone) override { onDone(kStatus); }
  std::shared_ptr<DefaultBannerView> CreateBanner(const std::string& unitId, AdPlacement placement) override;
  std::shared_ptr<DefaultInterstitialAd> CreateInterstitial(const std::string& unitId) override;
};
