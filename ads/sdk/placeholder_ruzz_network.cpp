/*
 * Keeps banner panels and interstitial readiness in maps keyed by unit identifier, and reports
 * progress through the events. A load marks its unit ready a frame later, and a successful show
 * uses that readiness up. Calls on a banner that was never created do nothing.
 */
#include "ads/sdk/placeholder_ruzz_network.h"

#include "ads/sdk/placeholder_ad_screen.h"
#include "platform/ui/image.h"

void PlaceholderRuzzNetwork::CreateBanner(const std::string& unitId) {
  banners_[unitId] = &PlaceholderAdScreen::Current().AddBanner({}, {1, 1, 1, 1});
}

platform::GameObject* PlaceholderRuzzNetwork::Banner(const std::string& unitId) const {
  auto it = banners_.find(unitId);
  // Null covers both an unknown identifier and a panel that has since been destroyed.
  return it == banners_.end() ? nullptr : it->second.Get();
}

void PlaceholderRuzzNetwork::SetBannerBackgroundColor(const std::string& unitId, platform::Color color) {
  if (platform::GameObject* banner = Banner(unitId)) banner->GetComponent<platform::Image>()->color = color;
}

void PlaceholderRuzzNetwork::ShowBanner(const std::string& unitId) {
  if (platform::GameObject* banner = Banner(unitId)) banner->SetActive(true);
}

void PlaceholderRuzzNetwork::HideBanner(const std::string& unitId) {
  if (platform::GameObject* banner = Banner(unitId)) banner->SetActive(false);
}

void PlaceholderRuzzNetwork::LoadInterstitial(const std::string& unitId) {
  // The identifier is copied, since the caller's string may be gone by the next frame.
  PlaceholderAdScreen::Current().NextFrame([weak = weak_from_this(), unitId] {
    if (auto network = weak.lock()) {
      network->ready_[unitId] = true;
      network->OnInterstitialLoaded.Invoke(unitId);
    }
  });
}

bool PlaceholderRuzzNetwork::IsInterstitialReady(const std::string& unitId) const {
  auto it = ready_.find(unitId);
  return it != ready_.end() && it->second;
}

void PlaceholderRuzzNetwork::ShowInterstitial(const std::string& unitId) {
  const bool opened = IsInterstitialReady(unitId) &&
                      PlaceholderAdScreen::Current().OpenInterstitial([weak = weak_from_this(), unitId] {
                        if (auto network = weak.lock()) network->OnInterstitialHidden.Invoke(unitId);
                      });
  // Reached when the unit is not ready or another interstitial is open; in the second case its
  // readiness is kept.
  if (!opened) {
    OnInterstitialDisplayFailed.Invoke(unitId);
    return;
  }
  // Cleared before the event, so a handler asking for readiness already sees false.
  ready_[unitId] = false;
  OnInterstitialDisplayed.Invoke(unitId);
}
