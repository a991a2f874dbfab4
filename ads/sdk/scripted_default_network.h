// The first network for tests: it records every call in order, draws nothing, and answers as the
// test says: the initialisation status, failing loads, whether the interstitial is loaded, closing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/sdk/default_ad_network.h"

class ScriptedDefaultNetwork : public DefaultAdNetwork {
 public:
  // What the network and everything it made were asked, e.g. "Initialize", "Banner.Hide".
  struct Log {
    std::vector<std::string> calls;
    int failingLoads = 0;
    std::string failure;
    int Count(std::string_view call) const;
  };

  class Banner : public DefaultBannerView {
   public:
    explicit Banner(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void LoadAd() override { log_->calls.push_back("Banner.LoadAd"); }
    void Show() override;
    std::optional<std::string> Hide() override;

    bool shown = true;  // a banner shows once made, until hidden
    std::string placement;
    // When set, hiding fails with this message.
    std::optional<std::string> hideFailure;

   private:
    std::shared_ptr<Log> log_;
  };

  class Interstitial : public DefaultInterstitialAd {
   public:
    explicit Interstitial(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    // Loads at once, or fails with the log's message while it has failing loads left.
    void LoadAd() override;
    bool IsLoaded() const override { return loaded; }
    void Show() override;
    // The player closes the interstitial.
    void Close() { OnAdClosed.Invoke(); }

    bool loaded = false;

   private:
    std::shared_ptr<Log> log_;
  };

  void SetDefaultRequestConfiguration() override { log->calls.push_back("SetDefaultRequestConfiguration"); }
  void Initialize(std::function<void(const std::string& status)> onDone) override;
  std::shared_ptr<DefaultBannerView> CreateBanner(const std::string& unitId, AdPlacement placement) override;
  std::shared_ptr<DefaultInterstitialAd> CreateInterstitial(const std::string& unitId) override;

  // The next `count` interstitial loads fail with `message`.
  void FailNextLoads(int count, std::string message);
  int Count(std::string_view call) const { return log->Count(call); }

  std::string initStatus = "Success";
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<Banner> banner;              // the last one made
  std::shared_ptr<Interstitial> interstitial;  // the last one made
};
