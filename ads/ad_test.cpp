// The advertising object against the scripted networks: the pacing of counted requests, the two
// networks' initialisation, loads and retries, and what scene loads do.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ads/ad.h"
#include "ads/ad_settings.h"
#include "ads/ad_test_world.h"
#include "platform/object/random.h"

namespace {

using platform::LogLevel;

// Counts requests until one shows an interstitial, closing it again; at most `limit`.
int RequestsUntilShown(AdTestWorld& scene, int limit = 10) {
  ScriptedDefaultNetwork& first = *scene.networks.first;
  const int shownBefore = first.Count("Interstitial.Show");
  for (int requests = 1; requests <= limit; ++requests) {
    Ad::ShowAdWithDelay();
    if (first.Count("Interstitial.Show") > shownBefore) {
      // Closing makes the Ad load its next interstitial; without it the following round would
      // depend on an ad that has already been shown.
      first.interstitial->Close();
      return requests;
    }
  }
  return -1;
}

TEST(AdPacing, TheFourthRequestShowsThenEveryThirdOrFourthAsDrawn) {
  AdTestWorld scene;
  // `draws` below gets the same seed, so it foretells each maxDelay in turn, as long as nothing
  // else draws from the world's generator.
  scene.world.GetRandom().Seed(29);
  Ad& ad = scene.AddAd();
  scene.PastInit();
  // maxDelay starts at 3, so these three requests are passed over and the next one shows.
  for (int i = 0; i < 3; ++i) Ad::ShowAdWithDelay();
  EXPECT_EQ(scene.networks.first->Count("Interstitial.Show"), 0);
  EXPECT_EQ(ad.delayElapsed, 3);
  Ad::ShowAdWithDelay();
  EXPECT_EQ(scene.networks.first->Count("Interstitial.Show"), 1);
  EXPECT_EQ(ad.delayElapsed, 0);
  scene.networks.first->interstitial->Close();

  platform::Random draws(29);
  std::set<int> gaps;
  // A draw of 2 or 3 is the number of requests passed over, and the one after them shows, which
  // gives gaps of 3 or 4. The show above has already made the world's first draw, so the forecast
  // starts with that one.
  int expected = draws.Range(2, 4) + 1;
  for (int show = 0; show < 12; ++show) {
    const int gap = RequestsUntilShown(scene);
    EXPECT_EQ(gap, expected) << "show " << show;
    gaps.insert(gap);
    expected = draws.Range(2, 4) + 1;
  }
  // Both gaps have to turn up within the twelve shows, or one of the two outcomes would have gone
  // untested.
  EXPECT_EQ(gaps, (std::set<int>{3, 4}));
}

TEST(AdPacing, WithoutAnAdARequestMakesOneAndIsNotCounted) {
  AdTestWorld scene;
  ASSERT_FALSE(Ad::instance.Get());
  Ad::ShowAdWithDelay();
  Ad* made = Ad::instance.Get().Get();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->delayElapsed, 0);
  // This request counts although Init has not run yet; the counter does not depend on a network.
  Ad::ShowAdWithDelay();
  EXPECT_EQ(made->delayElapsed, 1);
  scene.PastInit();
  EXPECT_EQ(scene.networks.first->Count("Initialize"), 1) << "the made Ad sets itself up";
}

TEST(AdPacing, AShowWithNothingLoadedIsDroppedAndNotRemembered) {
  AdTestWorld scene;
  Ad& ad = scene.AddAd();
  ad.ShowAd();  // before Init there is no interstitial at all
  scene.PastInit();
  scene.networks.first->interstitial->loaded = false;
  // Puts the counter at its end, so the next request is the one that tries to show.
  ad.delayElapsed = ad.maxDelay;
  Ad::ShowAdWithDelay();
  EXPECT_EQ(ad.delayElapsed, 0) << "the request that would show is used up";
  scene.networks.first->interstitial->loaded = true;
  // The ad is loaded again by now, so a request that had been remembered would show during these
  // frames.
  scene.Frames(5);
  EXPECT_EQ(scene.networks.first->Count("Interstitial.Show"), 0);
  EXPECT_EQ(scene.log.Count(LogLevel::Error, ""), 0);
}

TEST(AdPacing, ShowAdAfterSecondsShowsAtThatTimeNotBefore) {
  AdTestWorld scene;
  Ad& ad = scene.AddAd();
  scene.PastInit();
  ad.ShowAdAfterSeconds(1);
  // The show has to fall between 0.96 s and 0.96 + 0.06 = 1.02 s after the call, a little more
  // than the second asked for.
  scene.Seconds(0.96);
  EXPECT_EQ(scene.networks.first->Count("Interstitial.Show"), 0);
  scene.Seconds(0.06);
  EXPECT_EQ(scene.networks.first->Count("Interstitial.Show"), 1);
}

TEST(AdFirstNetwork, InitSetsUpTheBannerAndInterstitialAndHidesTheBanner) {
  AdTestWorld scene;
  scene.networks.first->initStatus = "Ready for tests";
  scene.AddAd();
  scene.Seconds(0.98);
  EXPECT_TRUE(scene.networks.first->log->calls.empty()) << "the network is initialised after 1 s";
  scene.Seconds(0.1);
  // The order is part of the check: the configuration precedes Initialize, each load follows its
  // own creation, and the hide comes last so that the banner starts out of sight.
  const std::vector<std::string> expected{
      "SetDefaultRequestConfiguration", "Initialize",           "CreateBanner banner-unit",
      "Banner.LoadAd",                  "CreateInterstitial interstitial-unit", "Interstitial.LoadAd",
      "Banner.Hide"};
  EXPECT_EQ(scene.networks.first->log->calls, expected);
  EXPECT_EQ(scene.networks.first->banner->placement, "320x50 at 53,0");
  EXPECT_EQ(scene.log.Count(LogLevel::Info, "Status: Ready for tests"), 1);
  EXPECT_TRUE(scene.networks.second->calls.empty());
}

TEST(AdFirstNetwork, ALoadFailureIsLoggedOnceAndNotRetriedAndClosingLoadsAnew) {
  AdTestWorld scene;
  scene.networks.first->FailNextLoads(1, "No fill");
  Ad& ad = scene.AddAd();
  scene.PastInit();
  // This is longer than the second network's longest wait of 64 s, so a retry on such a schedule
  // would have shown up as another LoadAd.
  scene.Seconds(130);
  EXPECT_EQ(scene.log.Count(LogLevel::Error, "No fill"), 1);
  EXPECT_EQ(scene.networks.first->Count("Interstitial.LoadAd"), 1);

  // Only one load was set to fail, so the one started by this close succeeds and the show below
  // finds an ad.
  scene.networks.first->interstitial->Close();
  EXPECT_EQ(scene.networks.first->Count("Interstitial.LoadAd"), 2);
  ad.ShowAd();
  EXPECT_EQ(scene.networks.first->Count("Interstitial.Show"), 1);
}

TEST(AdFirstNetwork, AFailureToHideTheBannerGoesToTheErrorLog) {
  AdTestWorld scene;
  Ad& ad = scene.AddAd();
  scene.PastInit();
  scene.networks.first->banner->hideFailure = "The banner view is gone";
  ad.HideBanner();
  EXPECT_EQ(scene.log.Count(LogLevel::Error, "The banner view is gone"), 1);
}

TEST(AdSecondNetwork, InitUsesTheKeyAndTheUnitsAndLogsInitialized) {
  AdTestWorld scene;
  platform::PreferenceStore::Default().SetString("country", "Russia");
  scene.AddAd();
  scene.PastInit();
  // The key has to be in place before Initialize, and the interstitial is requested straight after
  // the banner is created, without waiting for an event.
  const std::vector<std::string> expected{"SetSdkKey", "Initialize", "CreateBanner ruzz-banner",
                                          "LoadInterstitial ruzz-interstitial",
                                          "SetBannerBackgroundColor ruzz-banner"};
  EXPECT_EQ(scene.networks.second->calls, expected);
  EXPECT_EQ(scene.networks.second->sdkKey, "sdk-key-of-the-tests");
  EXPECT_EQ(scene.networks.second->bannerColor, (platform::Color{1, 1, 1, 1}));
  EXPECT_EQ(scene.log.Count(LogLevel::Info, "Initialized"), 1);
  EXPECT_EQ(scene.log.Count("sdk-key-of-the-tests"), 0) << "the key is never logged";
  EXPECT_TRUE(scene.networks.first->log->calls.empty());
}

TEST(AdSecondNetwork, FailedLoadsBackOffUpTo64SecondsAndASuccessResetsTheCount) {
  AdTestWorld scene;
  platform::PreferenceStore::Default().SetString("country", "Russia");
  ScriptedRuzzNetwork& second = *scene.networks.second;
  // Six failures climb from 2 s to 64 s, and the seventh shows that the wait stays there.
  second.failingLoads = 7;
  Ad& ad = scene.AddAd();
  const char* load = "LoadInterstitial ruzz-interstitial";
  // Seconds from now until the next load, to the frame.
  const auto nextLoad = [&] {
    // Steps single frames until the count of loads rises. It gives up after 100 s, well over the
    // longest wait, so a missing retry fails the comparison and does not hang the test.
    const int loads = second.Count(load);
    const double from = scene.world.GetClock().time;
    while (second.Count(load) == loads && scene.world.GetClock().time - from < 100) scene.Frames(1);
    return scene.world.GetClock().time - from;
  };
  // This first load comes from Init about a second in and is not a back-off wait, so its time is
  // ignored.
  nextLoad();
  for (const double wait : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 64.0}) {
    // Loads happen on frame boundaries, so a wait can end somewhat off its exact time; one and a
    // half frames are allowed.
    EXPECT_NEAR(nextLoad(), wait, AdTestWorld::kFrame * 1.5);
  }
  EXPECT_TRUE(second.ready);
  EXPECT_EQ(ad.retryAttempt, 0);

  // Hiding loads at once, and that load fails: the count goes from 0 to 1 and the next wait is 2^1
  // = 2 s. Had the success not reset the count, it would still be 64 s.
  second.failingLoads = 1;
  second.Hide("ruzz-interstitial");
  EXPECT_EQ(ad.retryAttempt, 1) << "hidden reloads at once";
  EXPECT_NEAR(nextLoad(), 2.0, AdTestWorld::kFrame * 1.5) << "the count started again at the success";
}

TEST(AdSecondNetwork, ADisplayFailureReloadsAtOnce) {
  AdTestWorld scene;
  platform::PreferenceStore::Default().SetString("country", "russia");
  Ad& ad = scene.AddAd();
  scene.PastInit();
  scene.networks.second->displayFails = true;
  ad.ShowAd();
  EXPECT_EQ(scene.networks.second->Count("ShowInterstitial ruzz-interstitial"), 1);
  // One load comes from Init and the other from the display failure, with no back-off in between.
  EXPECT_EQ(scene.networks.second->Count("LoadInterstitial ruzz-interstitial"), 2);
}

TEST(AdSceneLoads, TheMenuCountsAndHidesAndAGameSceneShowsTheBannerAndAnInterstitial) {
  AdTestWorld scene;
  // The menu scene brings its own Ad, whose Awake subscribes early enough to hear of this very
  // load.
  scene.Load(0);
  Ad* ad = Ad::instance.Get().Get();
  ASSERT_NE(ad, nullptr);
  EXPECT_EQ(ad->delayElapsed, 1) << "the menu's own load counts";
  scene.PastInit();
  ScriptedDefaultNetwork& first = *scene.networks.first;

  scene.Load(3);
  EXPECT_TRUE(first.banner->shown);
  EXPECT_EQ(first.Count("Interstitial.Show"), 1);
  EXPECT_EQ(ad->delayElapsed, 1) << "a game scene shows at once, without counting";

  first.interstitial->Close();
  // The reloaded menu brings a second Ad, which destroys itself in Awake. Only the live one hears
  // the load, so the count goes from 1 to 2 and not further.
  scene.Load(0);
  EXPECT_FALSE(first.banner->shown);
  EXPECT_EQ(ad->delayElapsed, 2);
  EXPECT_EQ(Ad::instance.Get().Get(), ad) << "the live Ad survives the loads";
  EXPECT_EQ(scene.world.FindObjectsOfType<Ad>().size(), 1u) << "the reloaded menu's copy removed itself";
  EXPECT_EQ(scene.log.Count(LogLevel::Error, ""), 0);
}

// Before the network is initialised nothing exists to show or hide, and nothing is logged.
TEST(AdSceneLoads, LoadsBeforeInitDoNothing) {
  AdTestWorld scene;
  // Menu, game scene and menu again, all before the second is over, so both branches of
  // OnSceneLoaded run without a network.
  scene.Load(0);
  scene.Load(2);
  scene.Load(0);
  Ad* ad = Ad::instance.Get().Get();
  ASSERT_NE(ad, nullptr);
  ad->ShowBanner();
  ad->ShowAd();
  EXPECT_TRUE(scene.networks.first->log->calls.empty());
  EXPECT_EQ(scene.log.Count(LogLevel::Error, ""), 0);
  scene.PastInit();
  EXPECT_EQ(scene.networks.first->Count("Initialize"), 1) << "the copies of reloaded menus initialise nothing";
}

// The shipped build settings have the networks' shapes, and no lookup address sends the player's
// address anywhere until someone configures one.
TEST(AdSettingsTable, HoldsIdentifiersInTheNetworksShapesAndNoAddresses) {
  // A fresh world holds no settings yet, so Current reads the shipped table and not the values
  // other tests put in with Override.
  platform::World world("settings");
  platform::World::Scope scope(world);
  platform::LogCapture log;
  const AdSettings& settings = AdSettings::Current();
  // An application identifier has a tilde between its two numbers and a unit has a slash, so one
  // entered in place of the other fails the match.
  const std::regex application("[a-z-]+[0-9]{16}~[0-9]{10}");
  const std::regex unit("[a-z-]+[0-9]{16}/[0-9]{10}");
  const std::regex ruzzUnit("[0-9a-f]{16}");
  EXPECT_TRUE(std::regex_match(settings.appId, application)) << settings.appId;
  EXPECT_TRUE(std::regex_match(settings.bannerId, unit)) << settings.bannerId;
  EXPECT_TRUE(std::regex_match(settings.defaultAdId, unit)) << settings.defaultAdId;
  EXPECT_TRUE(std::regex_match(settings.RuzzBannerAdId, ruzzUnit)) << settings.RuzzBannerAdId;
  EXPECT_TRUE(std::regex_match(settings.RuzzDefaultAdId, ruzzUnit)) << settings.RuzzDefaultAdId;
  // Unlike the checks above, this one streams no value, so a failure does not print the key.
  EXPECT_TRUE(std::regex_match(settings.sdkKey, std::regex("[A-Za-z0-9_]{86}")));
  EXPECT_EQ(settings.echoAddress, "");
  EXPECT_EQ(settings.geoAddress, "");
  // Read logs an error for an entry that is missing or not a text, so an empty log means that all
  // eight were found, the two empty addresses included.
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
