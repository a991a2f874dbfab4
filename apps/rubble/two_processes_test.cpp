// A host and a client as two headless game processes, beside the lobby service's own process: once
// straight over ENet on loopback, once through a lobby and the relay. Each must get into the match
// and quit with status 0 in time, and the service must list no lobby afterwards; a failed join
// quits with status 1.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "apps/rubble/child_process.h"
#include "platform/store/test_folder.h"
#include "services/lobby/test_api.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 60s;
constexpr auto kRunLimit = 90s;
// The games' own limit: each quits by then, in the match or not.
const std::string kQuitAfter = "45";

class TwoProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lobby_ = std::make_unique<ChildProcess>(std::vector<std::string>{RUBBLE_LOBBY_BINARY, "--port", "0", "--relay-port", "0"},
                                            std::map<std::string, std::string>{});
    ASSERT_TRUE(lobby_->Started());
    const std::optional<std::string> port = lobby_->WaitForLine(std::regex("on http://127\\.0\\.0\\.1:(\\d+)/v1"), 20s);
    ASSERT_TRUE(port) << lobby_->Output();
    port_ = std::stoi(*port);
  }
  void TearDown() override {
    lobby_->Terminate();
    EXPECT_EQ(lobby_->Wait(10s), 0) << lobby_->Output();
  }

  // A headless game with a data folder of its own, playing against the test's service.
  std::unique_ptr<ChildProcess> Game(std::vector<std::string> arguments, const platform::TestFolder& data) {
    arguments.insert(arguments.begin(), {RUBBLE_BINARY, "--headless", "--start-when", "2", "--quit-after", kQuitAfter,
                                         "--lobby-url", "http://127.0.0.1:" + std::to_string(port_)});
    return std::make_unique<ChildProcess>(arguments,
                                          std::map<std::string, std::string>{{"RUBBLE_DATA_DIR", data.Path().string()}});
  }

  // Both quit with 0, each having said it was in the match.
  static void ExpectBothInTheMatch(ChildProcess& host, ChildProcess& client) {
    EXPECT_EQ(client.Wait(kRunLimit), 0) << client.Output();
    EXPECT_EQ(host.Wait(kRunLimit), 0) << host.Output();
    EXPECT_EQ(client.LastLine().find("Stopped: in the match with 2 players") != std::string::npos, true)
        << client.LastLine();
    EXPECT_EQ(host.LastLine().find("Stopped: in the match with 2 players") != std::string::npos, true)
        << host.LastLine();
  }

  std::size_t ListedLobbies() {
    services::lobby::TestApi api(port_);
    const services::lobby::SignedIn player = api.SignIn();
    const services::lobby::ApiAnswer answer = api.Send("POST", "/v1/lobbies/query", player.token, std::string("{}"));
    EXPECT_EQ(answer.status, 200);
    return answer.body.contains("results") ? answer.body["results"].size() : 99;
  }

  std::unique_ptr<ChildProcess> lobby_;
  int port_ = 0;
  platform::TestFolder hostData_;
  platform::TestFolder clientData_;
};

TEST_F(TwoProcessesTest, AHostAndAClientMeetInTheMatchDirectlyOverEnet) {
  std::unique_ptr<ChildProcess> host = Game({"--host-direct", "0"}, hostData_);
  const std::optional<std::string> port = host->WaitForLine(std::regex("Hosting on 127\\.0\\.0\\.1:(\\d+)"), kStartLimit);
  ASSERT_TRUE(port) << host->Output();
  std::unique_ptr<ChildProcess> client = Game({"--join-direct", "127.0.0.1:" + *port}, clientData_);
  ExpectBothInTheMatch(*host, *client);
  EXPECT_EQ(ListedLobbies(), 0u);
}

TEST_F(TwoProcessesTest, AHostAndAClientMeetInTheMatchThroughALobbyAndTheRelay) {
  std::unique_ptr<ChildProcess> host = Game({"--host-lobby", "Test game"}, hostData_);
  const std::optional<std::string> code = host->WaitForLine(std::regex("Lobby code: (\\S+)"), kStartLimit);
  ASSERT_TRUE(code) << host->Output();
  std::unique_ptr<ChildProcess> client = Game({"--join-lobby", *code}, clientData_);
  ExpectBothInTheMatch(*host, *client);
  EXPECT_EQ(ListedLobbies(), 0u) << "the match start deletes the lobby";
}

TEST_F(TwoProcessesTest, AJoinByAnUnknownCodeFailsWithStatus1AndSaysWhy) {
  std::unique_ptr<ChildProcess> client = Game({"--join-lobby", "NOSUCH"}, clientData_);
  EXPECT_EQ(client->Wait(kRunLimit), 1) << client->Output();
  EXPECT_NE(client->Output().find("Cannot join lobby: "), std::string::npos) << client->Output();
  EXPECT_EQ(client->LastLine().find("Stopped: the lobby could not be joined") != std::string::npos, true)
      << client->LastLine();
}

}  // namespace
