/*
 * Claims a single instance, looks up the player's country and, one second after Start, settles on
 * one of two ad networks from the flag known by then. From there network_ decides where a show or
 * hide goes, and while it is None those calls do nothing. Scene loads arrive through
 * OnSceneLoaded, which shows at once for a non-zero build index and only counts a request for
 * index 0. The lookup runs beside all this and writes its answer to both the flag and the
 * preference, so the preference carries it into the next run.
 */
#include "ads/ad.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "ads/ad_settings.h"
#include "ads/public_address.h"
#include "ads/sdk/ad_networks.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/object/game_object.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/online/web_request.h"
#include "platform/store/preference_store.h"

namespace {

constexpr const char* kCountryKey = "country";
// The offset comes first and then the size, so the banner covers x from 53 to 373 and the top 50
// rows. InitRuzzAd passes no placement to the second network.
constexpr AdPlacement kBannerPlacement{{53, 0}, {320, 50}};
constexpr int kLongestBackOffPower = 6;  // 64 s

bool IsRussia(std::string_view country) { return platform::text::ToLower(country) == "russia"; }

}  // namespace

std::optional<Ad::GeoInfoData> Ad::GeoInfoData::CreateFromJSON(std::string_view json) {
  // With exceptions turned off, malformed text parses to a discarded value. That is not an object
  // either, so it leaves by the same test as an array or a number.
  const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  GeoInfoData data;
  if (const auto it = parsed.find("country_name"); it != parsed.end() && it->is_string()) {
    data.country_name = it->get<std::string>();
  }
  return data;
}

void Ad::Awake() {
  // A copy leaves before live_ is set, so its Start and OnDestroy do nothing and the first
  // object's subscriptions stay untouched.
  if (instance.Get()) {
    GetWorld().Destroy(gameObject());
    return;
  }
  live_ = true;
  GetWorld().DontDestroyOnLoad(gameObject());
  instance = this;
  IsRuzzia = IsRussia(platform::PreferenceStore::Default().GetString(kCountryKey));
  const AdSettings& settings = AdSettings::Current();
  appId = settings.appId;
  bannerId = settings.bannerId;
  RuzzBannerAdId = settings.RuzzBannerAdId;
  defaultAdId = settings.defaultAdId;
  RuzzDefaultAdId = settings.RuzzDefaultAdId;
  sceneLoaded_ = GetWorld().SceneLoaded().Subscribe([this](int buildIndex) { OnSceneLoaded(buildIndex); });
  StartCoroutine(SetCountry());
}

void Ad::Start() {
  if (live_) StartCoroutine(InitAfterASecond());
}

void Ad::OnDestroy() {
  if (!live_) return;
  GetWorld().SceneLoaded().Unsubscribe(sceneLoaded_);
  // The handlers capture this, while the network object is shared and may outlive it. ruzz_ still
  // holds the network here, so the event references inside these functions are valid.
  for (const std::function<void()>& unsubscribe : ruzzEvents_) unsubscribe();
}

platform::Routine Ad::SetCountry() {
  const AdSettings& settings = AdSettings::Current();
  // Nothing is sent to a service the build does not name.
  if (settings.echoAddress.empty() || settings.geoAddress.empty()) co_return;
  // Copied before the first suspension, because Override can replace the settings that the
  // reference points at while the echo is awaited.
  const std::string geoAddress = settings.geoAddress;
  const platform::ServiceResult<std::string> echo = co_await platform::WebRequest::GetText(settings.echoAddress);
  if (!echo) co_return;
  // The answer becomes part of the next address, so it must be an address and nothing else.
  const std::string address(platform::text::Trim(echo.Value()));
  if (!IsPlainIpAddress(address)) co_return;
  const platform::ServiceResult<std::string> geo =
      co_await platform::WebRequest::GetText(geoAddress + address + "/json/");
  if (!geo) co_return;
  const std::optional<GeoInfoData> info = GeoInfoData::CreateFromJSON(geo.Value());
  // An empty name would replace a good stored country with nothing.
  if (!info || info->country_name.empty()) co_return;
  IsRuzzia = IsRussia(info->country_name);
  platform::PreferenceStore::Default().SetString(kCountryKey, info->country_name);
}

platform::Routine Ad::InitAfterASecond() {
  // A country that arrives within this second still chooses the network; a later one changes only
  // the flag and the preference.
  co_await platform::WaitSeconds(1.0);
  Init();
}

void Ad::Init() {
  if (network_ != Network::None) return;
  if (IsRuzzia) {
    // network_ must still be None here, or InitRuzzAd would return without doing anything.
    InitRuzzAd();
    return;
  }
  network_ = Network::First;
  DefaultAdNetwork& network = *AdNetworks::Current().first;
  network.SetDefaultRequestConfiguration();
  network.Initialize([](const std::string& status) { platform::Log::Info("Status: " + status); });
  bannerView = network.CreateBanner(bannerId, kBannerPlacement);
  bannerView->LoadAd();
  defaultAd = network.CreateInterstitial(defaultAdId);
  defaultAd->OnAdFailedToLoad.Subscribe([](const std::string& message) { platform::Log::Error(message); });
  defaultAd->OnAdClosed.Subscribe([this] { loadDefault(); });
  loadDefault();
  HideBanner();
}

void Ad::InitRuzzAd() {
  if (network_ != Network::None) return;
  network_ = Network::Second;
  ruzz_ = AdNetworks::Current().second;
  // The listeners go in before Initialize and the first load, so an event raised from inside those
  // calls is not missed.
  Listen(ruzz_->OnSdkInitialized, [] { platform::Log::Info("Initialized"); });
  Listen(ruzz_->OnInterstitialLoaded, [this](const std::string&) { retryAttempt = 0; });
  Listen(ruzz_->OnInterstitialLoadFailed, [this](const std::string&) { OnRuzzLoadFailed(); });
  Listen(ruzz_->OnInterstitialHidden, [this](const std::string&) { LoadRuzzInterstitial(); });
  Listen(ruzz_->OnInterstitialDisplayFailed, [this](const std::string&) { LoadRuzzInterstitial(); });
  ruzz_->SetSdkKey(AdSettings::Current().sdkKey);
  ruzz_->Initialize();
  ruzz_->CreateBanner(RuzzBannerAdId);
  LoadRuzzInterstitial();
  ruzz_->SetBannerBackgroundColor(RuzzBannerAdId, {1, 1, 1, 1});
}

void Ad::LoadRuzzInterstitial() { ruzz_->LoadInterstitial(RuzzDefaultAdId); }

void Ad::OnRuzzLoadFailed() {
  ++retryAttempt;
  // The count is raised first, so the first failure waits 2^1 = 2 s, then 4, 8, 16 and 32. From
  // the sixth on, the cap holds the wait at 2^6 = 64 s.
  StartCoroutine(ReloadAfter(std::pow(2.0, std::min(kLongestBackOffPower, retryAttempt))));
}

platform::Routine Ad::ReloadAfter(double seconds) {
  co_await platform::WaitSeconds(seconds);
  LoadRuzzInterstitial();
}

void Ad::loadDefault() { defaultAd->LoadAd(); }

void Ad::OnSceneLoaded(int buildIndex) {
  if (buildIndex != 0) {
    ShowBanner();
    ShowAd();
  } else {
    ShowAdWithDelay();
    HideBanner();
  }
}

void Ad::ShowAdWithDelay() {
  Ad* ad = instance.Get().Get();
  if (!ad) {
    platform::World::Current()->CreateGameObject("Ad").AddComponent<Ad>();
    return;
  }
  // With maxDelay at 3, three calls raise the count from 0 to 3 and the fourth shows. Range leaves
  // out its upper bound, so later rounds pass over 2 or 3 requests and show on the third or
  // fourth.
  if (ad->delayElapsed != ad->maxDelay) {
    ++ad->delayElapsed;
    return;
  }
  // The round starts again even if ShowAd finds nothing loaded; that request is used up, not kept
  // for later.
  ad->delayElapsed = 0;
  ad->maxDelay = platform::Random::Current().Range(2, 4);
  ad->ShowAd();
}

// Before Init there is nothing to show or hide yet.
void Ad::ShowAd() {
  // The network is tested first because ruzz_ and defaultAd stay null until their own network has
  // been set up.
  if (network_ == Network::Second && ruzz_->IsInterstitialReady(RuzzDefaultAdId)) {
    ruzz_->ShowInterstitial(RuzzDefaultAdId);
  } else if (network_ == Network::First && defaultAd->IsLoaded()) {
    defaultAd->Show();
  }
}

void Ad::ShowAdAfterSeconds(float sec) { StartCoroutine(ShowAdAfter(sec)); }

platform::Routine Ad::ShowAdAfter(float seconds) {
  co_await platform::WaitSeconds(seconds);
  ShowAd();
}

void Ad::ShowBanner() {
  if (network_ == Network::Second) ruzz_->ShowBanner(RuzzBannerAdId);
  if (network_ == Network::First) bannerView->Show();
}

void Ad::HideBanner() {
  if (network_ == Network::Second) ruzz_->HideBanner(RuzzBannerAdId);
  if (network_ != Network::First) return;
  if (const std::optional<std::string> failure = bannerView->Hide()) platform::Log::Error(*failure);
}
