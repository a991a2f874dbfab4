/*
 * Simulates loading by setting flags one frame after the request, and draws through the shared
 * placeholder screen. Delayed callbacks hold weak pointers, so an advertisement dropped by its
 * owner is neither kept alive nor touched. This needs shared ownership, which the two Create
 * methods supply.
 */
#include "ads/sdk/placeholder_default_network.h"

#include "ads/sdk/placeholder_ad_screen.h"
#include "platform/object/ref.h"

namespace {

constexpr platform::Color kBannerColor{0.93f, 0.79f, 0.25f, 1};

class PlaceholderBanner : public DefaultBannerView, public std::enable_shared_from_this<PlaceholderBanner> {
 public:
  explicit PlaceholderBanner(AdPlacement placement)
      : panel_(PlaceholderAdScreen::Current().AddBanner(placement, kBannerColor)) {}

  void LoadAd() override {
    PlaceholderAdScreen::Current().NextFrame([weak = weak_from_this()] {
      if (auto banner = weak.lock()) {
        banner->loaded_ = true;
        banner->Refresh();
      }
    });
  }
  void Show() override {
    hidden_ = false;
    Refresh();
  }
  std::optional<std::string> Hide() override {
    hidden_ = true;
    Refresh();
    return std::nullopt;
  }

 private:
  void Refresh() {
    // Visible when loaded and not hidden, whichever came first: after LoadAd then Hide, the load
    // finishing a frame later leaves the panel off until Show. A panel that no longer exists is
    // skipped.
    if (platform::GameObject* panel = panel_.Get()) panel->SetActive(loaded_ && !hidden_);
  }

  platform::Ref<platform::GameObject> panel_;
  bool loaded_ = false;
  bool hidden_ = false;
};

class PlaceholderInterstitial : public DefaultInterstitialAd,
                                public std::enable_shared_from_this<PlaceholderInterstitial> {
 public:
  void LoadAd() override {
    PlaceholderAdScreen::Current().NextFrame([weak = weak_from_this()] {
      if (auto ad = weak.lock()) ad->loaded_ = true;
    });
  }
  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    if (!loaded_) return;
    const bool opened = PlaceholderAdScreen::Current().OpenInterstitial([weak = weak_from_this()] {
      if (auto ad = weak.lock()) ad->OnAdClosed.Invoke();
    });
    // The load is used up when the panel really opens; if another interstitial was in the way,
    // this one stays loaded and can be shown later.
    if (opened) loaded_ = false;
  }

 private:
  bool loaded_ = false;
};

}  // namespace

std::shared_ptr<DefaultBannerView> PlaceholderDefaultNetwork::CreateBanner(const std::string&, AdPlacement placement) {
  return std::make_shared<PlaceholderBanner>(placement);
}

std::shared_ptr<DefaultInterstitialAd> PlaceholderDefaultNetwork::CreateInterstitial(const std::string&) {
  return std::make_shared<PlaceholderInterstitial>();
}
