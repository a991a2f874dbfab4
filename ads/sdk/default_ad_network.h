// The first advertising network as the game calls it: a default request configuration, an
// initialisation that reports a status, one banner and one interstitial, each for a unit identifier.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/event.h"
#include "platform/base/math.h"

// Where a banner stands, in screen pixels from the top-left corner.
struct AdPlacement {
  platform::Vector2 position{0, 0};
  platform::Vector2 size{320, 50};
};

class DefaultBannerView {
 public:
  virtual ~DefaultBannerView() = default;
  // Shown once loaded, unless hidden.
  virtual void LoadAd() = 0;
  virtual void Show() = 0;
  // The failure's message when the banner could not be hidden.
  virtual std::optional<std::string> Hide() = 0;
};

class DefaultInterstitialAd {
 public:
  virtual ~DefaultInterstitialAd() = default;
  platform::Event<std::string> OnAdFailedToLoad;  // with the error's message
  platform::Event<> OnAdClosed;

  virtual void LoadAd() = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

class DefaultAdNetwork {
 public:
  virtual ~DefaultAdNetwork() = default;
  virtual void SetDefaultRequestConfiguration() = 0;
  virtual void Initialize(std::function<void(const std::string& status)> onDone) = 0;
  virtual std::shared_ptr<DefaultBannerView> CreateBanner(const std::string& unitId, AdPlacement placement) = 0;
  virtual std::shared_ptr<DefaultInterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
};
