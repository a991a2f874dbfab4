// The second network's stand-in for playing: initialisation succeeds at once, interstitial loads
// complete on the next frame, banners are panels labelled "Ad" in the top-left corner, and an
// interstitial is a full-screen panel whose closing raises hidden.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ads/sdk/ruzz_ad_network.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"

class PlaceholderRuzzNetwork : public RuzzAdNetwork, public std::enable_shared_from_this<PlaceholderRuzzNetwork> {
 public:
  void SetSdkKey(const std::string&) override {}
  void Initialize() override { OnSdkInitialized.Invoke(); }
  void CreateBanner(const std::string& unitId) override;
  void SetBannerBackgroundColor(const std::string& unitId, platform::Color color) override;
  void ShowBanner(const std::string& unitId) override;
  void HideBanner(const std::string& unitId) override;
  void LoadInterstitial(const std::string& unitId) override;
  bool IsInterstitialReady(const std::string& unitId) const override;
  void ShowInterstitial(const std::string& unitId) override;

 private:
  platform::GameObject* Banner(const std::string& unitId) const;

  std::map<std::string, platform::Ref<platform::GameObject>> banners_;
  std::map<std::string, bool> ready_;
};
