// The service under load from one address: slow, stalled and idle connections from the hostile
// loopback address must not keep a well-behaved client waiting, and a second service must not
// share a port with the first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/base/log.h"
#include "services/lobby/hostile_connections.h"
#include "services/lobby/lobby_server.h"
#include "services/lobby/manual_clock.h"
#include "services/lobby/test_api.h"

namespace services::lobby {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

// Generous for one call on loopback, and far below the seconds a starved server takes.
constexpr milliseconds kPromptAnswer{200};

class LobbyLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    server = std::make_unique<LobbyServer>(LoopbackTestConfig(), clock);
    ASSERT_TRUE(server->Start());
    api = std::make_unique<TestApi>(server->HttpPort());
  }

  void TearDown() override {
    StopTrickling();
    hostile.clear();
    server->Stop();
    platform::Log::SetEcho(true);
  }

  void Open(Holding holding, int count) {
    for (auto& c : OpenHostile(server->HttpPort(), holding, count)) hostile.push_back(std::move(c));
  }

  // Trickles a byte on every slow connection every `every`, until stopped (bounded by the test).
  void StartTrickling(milliseconds every) {
    trickler = std::thread([this, every] {
      for (int round = 0; round < 200 && !stop; ++round) {
        for (auto& c : hostile) c->Trickle();
        std::this_thread::sleep_for(every);
      }
    });
  }

  void StopTrickling() {
    stop = true;
    if (trickler.joinable()) trickler.join();
  }

  // The call's answer, failing the test when it was not prompt.
  ApiAnswer Prompt(const std::string& what, const std::string& method, const std::string& path,
                   const std::string& token = {}, const std::string& body = "{}") {
    auto start = std::chrono::steady_clock::now();
    ApiAnswer answer = api->Send(method, path, token, body);
    auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(took, kPromptAnswer) << what << " took " << took.count() << " ms";
    return answer;
  }

  ManualClock clock;
  std::unique_ptr<LobbyServer> server;
  std::unique_ptr<TestApi> api;
  std::vector<std::unique_ptr<HostileConnection>> hostile;
  std::thread trickler;
  std::atomic<bool> stop{false};
};

TEST_F(LobbyLoadTest, SlowAndIdleConnectionsFromOneAddressDoNotStarveOthers) {
  struct Case {
    std::string what;
    Holding holding;
  };
  for (const Case& c : {Case{"slow headers", Holding::SlowHeader}, Case{"slow bodies", Holding::SlowBody},
                        Case{"idle keep-alives", Holding::IdleKeepAlive}, Case{"stalled requests", Holding::Stalled}}) {
    StopTrickling();
    stop = false;
    hostile.clear();
    Open(c.holding, 40);
    StartTrickling(milliseconds(100));
    std::this_thread::sleep_for(milliseconds(50));
    for (int call = 0; call < 5; ++call) {
      EXPECT_EQ(Prompt(c.what, "POST", "/v1/auth/anonymous").status, 200) << c.what;
    }
  }
}

TEST_F(LobbyLoadTest, ConnectionsOverTheAddressCapAreRefusedAtOnce) {
  const int cap = static_cast<int>(LoopbackTestConfig().limits.maxConnectionsPerAddress);
  // The service's threads accept in no fixed order, so whichever connection comes in last is the
  // one refused: exactly one of cap + 1 is closed at once, and the rest stay open.
  Open(Holding::Stalled, cap + 1);
  std::this_thread::sleep_for(milliseconds(500));
  int closed = 0;
  for (auto& c : hostile) closed += c->ClosedWithin(milliseconds(10)) ? 1 : 0;
  EXPECT_EQ(closed, 1) << "one connection more than the cap is refused, those within it stay open";
  HostileConnection elsewhere(server->HttpPort(), Holding::Stalled, kGoodAddress);
  EXPECT_FALSE(elsewhere.ClosedWithin(milliseconds(100))) << "another address is not refused";
}

TEST_F(LobbyLoadTest, StalledAndIdleConnectionsAreClosedAfterTheIdleTimeOut) {
  const auto idle = std::chrono::seconds(LoopbackTestConfig().limits.connectionIdleSeconds);
  for (Holding holding : {Holding::Stalled, Holding::IdleKeepAlive, Holding::SlowBody}) {
    Open(holding, 1);
  }
  for (auto& c : hostile) EXPECT_TRUE(c->ClosedWithin(idle + std::chrono::seconds(2)));
}

TEST_F(LobbyLoadTest, AClientSignsInCreatesQueriesAndJoinsWhileOneAddressHoldsTwoHundredConnections) {
  Open(Holding::SlowHeader, 100);
  Open(Holding::IdleKeepAlive, 100);
  StartTrickling(milliseconds(100));
  std::this_thread::sleep_for(milliseconds(100));

  auto host = Prompt("sign-in", "POST", "/v1/auth/anonymous");
  auto guest = Prompt("sign-in", "POST", "/v1/auth/anonymous");
  std::string hostToken = host.body.value("token", "");
  std::string guestToken = guest.body.value("token", "");
  auto created = Prompt("create", "POST", "/v1/lobbies", hostToken, json{{"name", "Under load"}, {"maxPlayers", 4}}.dump());
  ASSERT_EQ(created.status, 201);
  auto listed = Prompt("query", "POST", "/v1/lobbies/query", guestToken);
  EXPECT_EQ(listed.body["results"].size(), 1u);
  std::string id = created.body["id"];
  EXPECT_EQ(Prompt("join", "POST", "/v1/lobbies/" + id + "/join", guestToken).status, 200);
  EXPECT_EQ(Prompt("get", "GET", "/v1/lobbies/" + id, guestToken, "").body["playerCount"], 2);
}

TEST_F(LobbyLoadTest, ASecondServiceDoesNotShareThePortsOfTheFirst) {
  struct Case {
    std::string what;
    bool sameHttp;
  };
  for (const Case& c : {Case{"http", true}, Case{"relay", false}}) {
    LobbyServerConfig config = LoopbackTestConfig();
    (c.sameHttp ? config.httpPort : config.relayPort) = c.sameHttp ? server->HttpPort() : server->RelayPort();
    platform::LogCapture log;
    LobbyServer second(config, clock);
    EXPECT_FALSE(second.Start()) << c.what;
    EXPECT_TRUE(log.Has("cannot listen")) << c.what;
  }
  EXPECT_EQ(api->Send("POST", "/v1/auth/anonymous").status, 200) << "the first still answers";
}

}  // namespace
}  // namespace services::lobby
