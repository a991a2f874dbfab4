// The second advertising network as the game calls it: an SDK key, an initialisation event, banners
// at the top left and interstitials, all named by unit identifier, with the interstitials' events.
#pragma once

#include <string>

#include "platform/base/event.h"
#include "platform/base/math.h"

class RuzzAdNetwork {
 public:
  virtual ~RuzzAdNetwork() = default;

  platform::Event<> OnSdkInitialized;
  // Each with the interstitial's unit identifier.
  platform::Event<std::string> OnInterstitialLoaded;
  platform::Event<std::string> OnInterstitialLoadFailed;
  platform::Event<std::string> OnInterstitialDisplayed;
  platform::Event<std::string> OnInterstitialClicked;
  platform::Event<std::string> OnInterstitialHidden;
  platform::Event<std::string> OnInterstitialDisplayFailed;

  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void Initialize() = 0;
  // A banner in the top-left corner of the screen, hidden until shown.
  virtual void CreateBanner(const std::string& unitId) = 0;
  virtual void SetBannerBackgroundColor(const std::string& unitId, platform::Color color) = 0;
  virtual void ShowBanner(const std::string& unitId) = 0;
  virtual void HideBanner(const std::string& unitId) = 0;
  virtual void LoadInterstitial(const std::string& unitId) = 0;
  virtual bool IsInterstitialReady(const std::string& unitId) const = 0;
  virtual void ShowInterstitial(const std::string& unitId) = 0;
};
