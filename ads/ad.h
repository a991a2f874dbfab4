// Advertising: a banner while a game scene runs and interstitials at scene changes and when the rest
// of the game asks, through the second network when the player's country is Russia, else the first.
// One live object, kept across scene loads; the country is looked up again at every start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/sdk/default_ad_network.h"
#include "ads/sdk/ruzz_ad_network.h"
#include "platform/base/event.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/time/routine.h"

class Ad : public platform::Behaviour {
 public:
  // The geolocation service's answer; its other members are ignored.
  struct GeoInfoData {
    std::string country_name;  // empty when missing or not a text
    // None when the text is not a JSON object.
    static std::optional<GeoInfoData> CreateFromJSON(std::string_view json);
  };

  static inline platform::PeerLocal<platform::Ref<Ad>> instance;
  std::string appId;
  std::string bannerId;
  std::string RuzzBannerAdId;
  std::string defaultAdId;
  std::string RuzzDefaultAdId;
  std::shared_ptr<DefaultBannerView> bannerView;
  std::shared_ptr<DefaultInterstitialAd> defaultAd;
  static inline platform::PeerLocal<bool> IsRuzzia{false};
  // Counted requests to pass over before the next interstitial, and those passed over so far.
  std::int32_t maxDelay = 3;
  std::int32_t delayElapsed = 0;
  // Consecutive failed interstitial loads of the second network.
  std::int32_t retryAttempt = 0;

  // Counts one request; every third or fourth shows an interstitial. Without a live object it makes
  // one instead, and the request is not counted.
  static void ShowAdWithDelay();
  // An interstitial now, when one is loaded.
  void ShowAd();
  void ShowAdAfterSeconds(float sec);
  void ShowBanner();
  void HideBanner();
  // Initialises the network that IsRuzzia names now; that network stays in use for the whole run.
  void Init();
  void InitRuzzAd();
  void loadDefault();
  // Looks the player's country up; stores it in "country" and sets IsRuzzia when the answer is good.
  platform::Routine SetCountry();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  enum class Network { None, First, Second };

  platform::Routine InitAfterASecond();
  platform::Routine ShowAdAfter(float seconds);
  platform::Routine ReloadAfter(double seconds);
  void OnSceneLoaded(int buildIndex);
  void OnRuzzLoadFailed();
  void LoadRuzzInterstitial();
  // Subscribes to one of the second network's events until this object is destroyed.
  template <class... Args, class F>
  void Listen(platform::Event<Args...>& event, F handler) {
    const platform::Subscription subscription = event.Subscribe(std::move(handler));
    ruzzEvents_.push_back([&event, subscription] { event.Unsubscribe(subscription); });
  }

  bool live_ = false;  // this is the instance, not a copy from a reloaded scene
  Network network_ = Network::None;
  std::shared_ptr<RuzzAdNetwork> ruzz_;
  std::vector<std::function<void()>> ruzzEvents_;  // each ends one subscription
  platform::Subscription sceneLoaded_ = 0;
};
