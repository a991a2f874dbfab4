// The country lookup against both services on 127.0.0.1, and the choice of network it feeds: what
// ends up in the preference "country" and in IsRuzzia, and which network Init sets up.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/ad.h"
#include "ads/ad_test_world.h"
#include "ads/public_address.h"

namespace {

// The public-address echo at "/echo" and the geolocation service under "/geo/", on a free port;
// the geolocation answers can be held back until Release.
class LookupServices {
 public:
  LookupServices(std::string echoAnswer, std::string geoAnswer, bool holdGeoAnswers = false)
      : echoAnswer_(std::move(echoAnswer)), geoAnswer_(std::move(geoAnswer)), held_(holdGeoAnswers) {
    // Without holding, the gate opens at once and the geolocation handler never blocks. A promise
    // may be set only once and a second set_value throws, which is why Release also looks at
    // held_.
    if (!held_) gate_.set_value();
    server_.Get("/echo", [this](const httplib::Request& request, httplib::Response& answer) {
      Record(request);
      answer.set_content(echoAnswer_, "text/plain");
    });
    server_.Get("/geo/(.*)", [this](const httplib::Request& request, httplib::Response& answer) {
      Record(request);
      // The request is recorded before this wait, so Requests lists it even while its answer is
      // held back.
      released_.wait();
      answer.set_content(geoAnswer_, "application/json");
    });
    // The port is bound on this thread before the server thread starts, so Base has the right
    // number as soon as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the server runs would be lost, and the join would wait for ever.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LookupServices() {
    // The gate has to open first: a handler still waiting on it would keep the server from
    // finishing, and the join would hang.
    Release();
    server_.stop();
    serving_.join();
  }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void Release() {
    if (!held_) return;
    held_ = false;
    gate_.set_value();
  }
  // The paths asked for, in order.
  std::vector<std::string> Requests() {
    // The handlers append from the server's threads, so the list is copied under the lock and not
    // handed out by reference.
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request.path);
  }

  const std::string echoAnswer_;
  const std::string geoAnswer_;
  bool held_;
  std::promise<void> gate_;
  // A shared future lets several handlers wait on the one gate. It must be declared after gate_,
  // since members are initialised in that order and this one takes its future from gate_.
  std::shared_future<void> released_ = gate_.get_future().share();
  httplib::Server server_;
  int port_ = 0;
  std::thread serving_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

constexpr const char* kNowhere = "http://127.0.0.1:1/";

// Steps frames of `frame` seconds, letting the services answer in real time, until `done` holds.
bool StepUntil(AdTestWorld& scene, const std::function<bool()>& done, float frame = AdTestWorld::kFrame) {
  // The limit is in real time because the answers come from other threads. World time advances
  // only by `frame` for each step, however long the services take.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    scene.world.Step(frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

AdSettings WithAddresses(const std::string& echo, const std::string& geo) {
  AdSettings settings = TestAdSettings();
  settings.echoAddress = echo;
  settings.geoAddress = geo;
  return settings;
}

struct LookupCase {
  const char* what;
  std::string echoAnswer;
  std::string geoAnswer;
  std::string echoAddress;  // "services" for the fixture's, or another address
  std::string geoAddress;
  std::vector<std::string> asked;  // of the fixture's services
  bool stored;                     // the answer replaced the stored "Russia"
};

TEST(AdCountryLookup, StoresOnlyAGoodAnswerAndAsksOnlyForAPlainAddress) {
  const std::string good = R"({"country_name": "Portugal", "city": "Porto"})";
  const std::vector<std::string> echo{"/echo"};
  const std::vector<std::string> both{"/echo", "/geo/1.2.3.4/json/"};
  const std::vector<LookupCase> cases{
      {"no addresses configured", "1.2.3.4", good, "", "", {}, false},
      {"no geolocation address", "1.2.3.4", good, "services", "", {}, false},
      {"echo unreachable", "1.2.3.4", good, kNowhere, "services", {}, false},
      {"echo with a line end", "1.2.3.4\n", good, "services", "services", both, true},
      {"echo of an IPv6 address", "::1", good, "services", "services", {"/echo", "/geo/::1/json/"}, true},
      {"echo with a path", "1.2.3.4/../x", good, "services", "services", echo, false},
      {"echo of no address", "a@b", good, "services", "services", echo, false},
      {"empty echo", "", good, "services", "services", echo, false},
      {"geolocation unreachable", "1.2.3.4", good, "services", kNowhere, echo, false},
      {"geolocation not JSON", "1.2.3.4", "<html>busy</html>", "services", "services", both, false},
      {"no country_name", "1.2.3.4", R"({"country": "Portugal"})", "services", "services", both, false},
      {"empty country_name", "1.2.3.4", R"({"country_name": ""})", "services", "services", both, false},
      {"country_name a number", "1.2.3.4", R"({"country_name": 7})", "services", "services", both, false},
      {"a good answer", "1.2.3.4", good, "services", "services", both, true},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    LookupServices services(c.echoAnswer, c.geoAnswer);
    // The port is known only once this case's server is bound, so the word "services" is replaced
    // here. Other values, the empty one included, pass through unchanged.
    const auto address = [&](const std::string& a, const char* path) {
      return a == "services" ? services.Base() + path : a;
    };
    AdTestWorld scene(WithAddresses(address(c.echoAddress, "echo"), address(c.geoAddress, "geo/")));
    // Awake reads the preference, so it has to be stored before AddAd. Starting from "Russia"
    // means that the good answer, Portugal, changes both the stored text and the flag.
    platform::PreferenceStore::Default().SetString("country", "Russia");
    scene.AddAd();
    EXPECT_TRUE(Ad::IsRuzzia.Get());
    // When no routine is left, both the lookup and the one-second wait for Init have ended, so
    // nothing can change the results afterwards.
    ASSERT_TRUE(StepUntil(scene, [&] { return scene.world.Routines().Count() == 0; }));

    EXPECT_EQ(platform::PreferenceStore::Default().GetString("country"), c.stored ? "Portugal" : "Russia");
    EXPECT_EQ(Ad::IsRuzzia.Get(), !c.stored);
    EXPECT_EQ(services.Requests(), c.asked);
  }
}

TEST(AdCountryLookup, OnlyPlainAddressesPass) {
  for (const char* address : {"1.2.3.4", "203.0.113.7", "::1", "2001:db8::8a2e:370:7334"}) {
    EXPECT_TRUE(IsPlainIpAddress(address)) << address;
  }
  // Most of these are near misses: three or five parts, 256 above the range of a part, a leading
  // zero, a zone suffix, brackets. The leading space fails here too; SetCountry trims the echo
  // before it asks this function.
  for (const char* text : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "01.2.3.4", " 1.2.3.4", "1.2.3.4/../x", "a@b",
                           "fe80::1%eth0", "[::1]", "example.org", "1.2.3.4?x=1"}) {
    EXPECT_FALSE(IsPlainIpAddress(text)) << text;
  }
}

// When the lookup answers, measured against the one-second wait before Init. None runs with the
// plain test settings and not with the services' addresses.
enum class Answer { None, BeforeInit, AfterInit };
enum class Used { First, Second };

struct ChoiceCase {
  std::optional<std::string> stored;
  Answer answer;
  const char* answered;  // the country the lookup answers
  bool flag;             // IsRuzzia at the end
  Used used;             // the network Init set up, which the later calls reach
};

TEST(AdNetworkChoice, TheStoredCountryOrAnEarlyAnswerChoosesAndInitFixesTheNetwork) {
  // The last two rows are where flag and network part: the answer comes after Init, so IsRuzzia
  // follows it while the network stays the one that the earlier flag chose.
  const std::vector<ChoiceCase> cases{
      {std::nullopt, Answer::None, "", false, Used::First},
      {"Russia", Answer::None, "", true, Used::Second},
      {"RUSSIA", Answer::None, "", true, Used::Second},
      {"Russian Federation", Answer::None, "", false, Used::First},
      {std::nullopt, Answer::BeforeInit, "Russia", true, Used::Second},
      {std::nullopt, Answer::AfterInit, "Russia", true, Used::First},
      {"Russia", Answer::AfterInit, "Portugal", false, Used::Second},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(std::string(c.stored.value_or("(none)")) + " answered " + c.answered);
    // Only an answer meant to come after Init is held, which keeps the lookup waiting at the
    // geolocation service while the second runs out.
    LookupServices services("1.2.3.4", std::string(R"({"country_name": ")") + c.answered + "\"}",
                            c.answer == Answer::AfterInit);
    const bool asks = c.answer != Answer::None;
    AdTestWorld scene(asks ? WithAddresses(services.Base() + "echo", services.Base() + "geo/") : TestAdSettings());
    if (c.stored) platform::PreferenceStore::Default().SetString("country", *c.stored);
    Ad& ad = scene.AddAd();
    if (c.answer == Answer::BeforeInit) {
      const auto answered = [&] { return platform::PreferenceStore::Default().GetString("country") == c.answered; };
      // At 0.001 s a frame, the second before Init takes about 1000 steps, each followed by a
      // sleep of at least 1 ms. The services thus have about a real second to answer first.
      ASSERT_TRUE(StepUntil(scene, answered, 0.001f));
      // Untouched networks prove that the answer really came before Init and not merely before
      // this check.
      EXPECT_TRUE(scene.networks.first->log->calls.empty() && scene.networks.second->calls.empty());
    }
    scene.PastInit();
    // Init has run by now, so a held answer can only arrive late. For the other cases this call
    // does nothing.
    services.Release();
    ASSERT_TRUE(StepUntil(scene, [&] { return scene.world.Routines().Count() == 0; }));

    EXPECT_EQ(Ad::IsRuzzia.Get(), c.flag);
    if (asks) {
      EXPECT_EQ(platform::PreferenceStore::Default().GetString("country"), c.answered);
    }
    ad.ShowBanner();
    ad.ShowAd();
    ScriptedDefaultNetwork& first = *scene.networks.first;
    ScriptedRuzzNetwork& second = *scene.networks.second;
    EXPECT_EQ(first.Count("Initialize"), c.used == Used::First ? 1 : 0);
    // One banner show and one interstitial show make 2 on the network in use; the other must see
    // none of either.
    EXPECT_EQ(first.Count("Banner.Show") + first.Count("Interstitial.Show"), c.used == Used::First ? 2 : 0);
    EXPECT_EQ(second.Count("Initialize"), c.used == Used::Second ? 1 : 0);
    EXPECT_EQ(second.Count("ShowBanner ruzz-banner") + second.Count("ShowInterstitial ruzz-interstitial"),
              c.used == Used::Second ? 2 : 0);
  }
}

}  // namespace
