/*
 * Appends calls to one log shared by the network and the objects it makes, so their relative order
 * can be checked. Results arrive inside the call itself, with no frame in between.
 */
#include "ads/sdk/scripted_default_network.h"

#include <algorithm>

int ScriptedDefaultNetwork::Log::Count(std::string_view call) const {
  // Matches whole entries, so "CreateBanner" does not count "CreateBanner banner-unit".
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void ScriptedDefaultNetwork::Banner::Show() {
  log_->calls.push_back("Banner.Show");
  shown = true;
}

std::optional<std::string> ScriptedDefaultNetwork::Banner::Hide() {
  log_->calls.push_back("Banner.Hide");
  // A scripted failure leaves the banner shown and hands back the message.
  if (hideFailure) return hideFailure;
  shown = false;
  return std::nullopt;
}

void ScriptedDefaultNetwork::Interstitial::LoadAd() {
  log_->calls.push_back("Interstitial.LoadAd");
  loaded = log_->failingLoads == 0;
  if (loaded) return;
  // Counted down before the event, so a handler that retries at once sees the new count. With two
  // failures set, the first two loads fail and the third succeeds.
  --log_->failingLoads;
  OnAdFailedToLoad.Invoke(log_->failure);
}

void ScriptedDefaultNetwork::Interstitial::Show() {
  log_->calls.push_back("Interstitial.Show");
  loaded = false;
}

void ScriptedDefaultNetwork::Initialize(std::function<void(const std::string& status)> onDone) {
  log->calls.push_back("Initialize");
  onDone(initStatus);
}

std::shared_ptr<DefaultBannerView> ScriptedDefaultNetwork::CreateBanner(const std::string& unitId,
                                                                         AdPlacement placement) {
  log->calls.push_back("CreateBanner " + unitId);
  banner = std::make_shared<Banner>(log);
  // Written as text for easy comparison, with fractions cut off: the default placement reads
  // "320x50 at 0,0".
  banner->placement = std::to_string(static_cast<int>(placement.size.x)) + "x" +
                      std::to_string(static_cast<int>(placement.size.y)) + " at " +
                      std::to_string(static_cast<int>(placement.position.x)) + "," +
                      std::to_string(static_cast<int>(placement.position.y));
  return banner;
}

std::shared_ptr<DefaultInterstitialAd> ScriptedDefaultNetwork::CreateInterstitial(const std::string& unitId) {
  log->calls.push_back("CreateInterstitial " + unitId);
  interstitial = std::make_shared<Interstitial>(log);
  return interstitial;
}

void ScriptedDefaultNetwork::FailNextLoads(int count, std::string message) {
  log->failingLoads = count;
  log->failure = std::move(message);
}
