// The online services client against the real lobby service on 127.0.0.1: lobby creation with its
// data and heartbeat, joins by id and by code through the relay, the failures, and leaving.
#include "frontend/relay_manager.h"

#include <gtest/gtest.h>

#include "core/networking.h"
#include "frontend/online_menu_test.h"
#include "platform/app/system_info.h"
#include "platform/net/network_manager.h"
#include "platform/online/online_services.h"
#include "platform/online/online_test_fixture.h"
#include "platform/store/preference_store.h"

namespace {

using platform::DataVisibility;
using platform::World;

// The manager's statics are per peer, so the tests open a World::Scope for the peer they mean
// before reading them; the innermost scope decides whose values are seen.
class RelayManagerTest : public OnlineMenuTest {};

// Checks the host's own state first, then reads the lobby back from the service, so the data is
// compared as stored and not merely as sent.
TEST_F(RelayManagerTest, CreateWritesTheLobbyDataAndSetsTheRelayForHostingWithHeartbeats) {
  MenuTestWorld& host = MenuPeer("Host");
  World::Scope scope(host.World());
  // Beats are counted as differences from this number, so lines logged earlier do not matter.
  const int before = log_.Count("Heartbeat");
  ASSERT_TRUE(Create(host, true));
  RelayManager& relay = *RelayManager::instance.Get();
  EXPECT_TRUE(RelayManager::InLobby.Get());
  EXPECT_TRUE(RelayManager::IsLobbyOwner.Get());
  EXPECT_EQ(RelayManager::LobbyId.Get(), relay.LobbyIn.id);
  EXPECT_TRUE(log_.Has("Created lobby " + relay.LobbyIn.id));
  EXPECT_FALSE(relay.relayHostData.JoinCode.empty());
  // Only a joiner's allocation has host connection data; the join test below compares it with the
  // host's.
  EXPECT_TRUE(relay.relayHostData.HostConnectionData.empty());
  // The transport's type shows that PrepareSession replaced it, and the Networking instance shows
  // that the session object was created.
  EXPECT_NE(dynamic_cast<platform::RelayTransport*>(MainMenu::networkManager.Get()->GetTransport()), nullptr);
  EXPECT_NE(Networking::instance.Get().Get(), nullptr);

  const platform::LobbyRecord lobby = Seen(host, relay.LobbyIn.id);
  EXPECT_EQ(lobby.name, "Test game");
  EXPECT_TRUE(lobby.isPrivate);
  const struct {
    const char* key;
    std::string value;
    DataVisibility visibility;
  } rows[] = {{"owner", "Host", DataVisibility::Public},
              {"map", "Outpost", DataVisibility::Public},
              {"gamemode", "Demolition", DataVisibility::Public},
              {"code", relay.relayHostData.JoinCode, DataVisibility::Member},
              {"version", std::string(platform::SystemInfo::Version()), DataVisibility::Public},
              {"platform", "2", DataVisibility::Public}};
  // The size and the lookups work together: six entries in total and each of the six keys found
  // leave no room for an unexpected one. The count is asserted before at(), which would throw on a
  // missing key.
  EXPECT_EQ(lobby.data.size(), std::size(rows));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    ASSERT_EQ(lobby.data.count(row.key), 1u);
    EXPECT_EQ(lobby.data.at(row.key).value, row.value);
    EXPECT_EQ(lobby.data.at(row.key).visibility, row.visibility);
  }
  ASSERT_EQ(lobby.players.size(), 1u);
  EXPECT_EQ(lobby.players[0].data.size(), 1u) << "\"c\" without estr 1";
  EXPECT_EQ(lobby.players[0].data.at("Nickname").value, "Host");
  EXPECT_EQ(lobby.players[0].data.at("Nickname").visibility, DataVisibility::Member);

  // Heartbeats at 0, 15 and 30 s; none after the lobby is deleted.
  EXPECT_EQ(log_.Count("Heartbeat") - before, 1);
  // The extra tenth carries the clock past the second beat. The next 15 s end at 30.1 s, just past
  // the third. The final 31 s reach 61.1 s, where a loop still running would have added beats at
  // 45 and 60 s.
  host.Seconds(15.1f);
  EXPECT_EQ(log_.Count("Heartbeat") - before, 2);
  host.Seconds(15);
  EXPECT_EQ(log_.Count("Heartbeat") - before, 3);
  relay.StopLobby();
  host.Seconds(31);
  EXPECT_EQ(log_.Count("Heartbeat") - before, 3);
  EXPECT_FALSE(RelayManager::InLobby.Get());
}

TEST_F(RelayManagerTest, APlayerWithEstrOneSendsTheMarkToo) {
  MenuTestWorld& host = MenuPeer("Host");
  World::Scope scope(host.World());
  platform::PreferenceStore::Default().SetInt("estr", 1);
  // The result is kept and the preference put back before the assertion, because a failing ASSERT
  // returns from the test and would leave the mark set.
  const bool created = Create(host);
  platform::PreferenceStore::Default().SetInt("estr", 0);
  ASSERT_TRUE(created);
  const platform::LobbyRecord lobby = Seen(host, RelayManager::LobbyId.Get());
  ASSERT_EQ(lobby.players.size(), 1u);
  EXPECT_EQ(lobby.players[0].data.at("c").value, "1");
  EXPECT_EQ(lobby.players[0].data.at("c").visibility, DataVisibility::Member);
}

// Takes the whole path: the host creates a lobby and starts its server, two clients enter by
// different routes, and both the session and the service must then count three players.
TEST_F(RelayManagerTest, TwoClientsJoinByCodeAndByIdThroughTheRelayAndAreLetIn) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& alice = MenuPeer("Alice");
  MenuTestWorld& bob = MenuPeer("Bob");
  std::string code, id;
  {
    World::Scope scope(host.World());
    ASSERT_TRUE(Create(host));
    code = RelayManager::instance.Get()->LobbyIn.lobbyCode;
    id = RelayManager::LobbyId.Get();
    // CreateLobby only prepares the hosting, so the test starts the server itself, as the menu's
    // caller has to.
    Networking::RunningSingleplayer = false;
    Networking::StartServer();
  }
  // The clients join only after the host's transport reports that it is bound to the relay, which
  // takes further frames after StartServer. A transport of another type counts as not ready.
  ASSERT_TRUE(Step([&] {
    World::Scope scope(host.World());
    auto* relay = dynamic_cast<platform::RelayTransport*>(MainMenu::networkManager.Get()->GetTransport());
    return relay && relay->Bound();
  }));
  // Alice joins with the lobby code and Bob with the id, so each route of JoinLobby is taken once,
  // against the same lobby.
  for (auto [peer, byCode] : {std::pair{&alice, true}, std::pair{&bob, false}}) {
    World::Scope scope(peer->World());
    ASSERT_TRUE(Await(RelayManager::instance.Get()->JoinLobby(byCode ? code : id, byCode)));
    EXPECT_TRUE(RelayManager::InLobby.Get());
    EXPECT_FALSE(RelayManager::IsLobbyOwner.Get());
    EXPECT_EQ(RelayManager::LobbyId.Get(), id);
    RelayManager& relay = *RelayManager::instance.Get();
    // From here `instance` means the host's manager, which is why the client's was taken by
    // reference beforehand. Equal connection data shows that the client joined this host's
    // allocation.
    World::Scope hostScope(host.World());
    EXPECT_EQ(relay.relayJoinData.HostConnectionData, RelayManager::instance.Get()->relayHostData.ConnectionData);
  }
  ASSERT_TRUE(Step([&] {
    World::Scope scope(host.World());
    Networking* session = Networking::instance.Get().Get();
    // The session counts the host as a player too: one host and two clients make 3.
    return session && session->PlayersN.Count() == 3;
  }));
  for (MenuTestWorld* peer : {&alice, &bob}) {
    World::Scope scope(peer->World());
    EXPECT_TRUE(MainMenu::networkManager.Get()->IsConnectedClient());
  }
  EXPECT_EQ(Seen(host, id).players.size(), 3u);
}

// Each failure: false, its line, both flags clear, and the player left in no lobby.
TEST_F(RelayManagerTest, FailedCreatesAndJoinsReturnFalseWithTheirLineAndLeaveNothingBehind) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& guest = MenuPeer("Guest");
  std::string noRelayLobby, fullLobby;
  {
    World::Scope scope(host.World());
    // These lobbies are made directly at the service, not through the manager, so their code names
    // no relay allocation. A join can then succeed at the lobby and still fail at the relay.
    platform::CreateLobbyOptions options;
    options.data = {{"code", {"NOPE00", DataVisibility::Member}}};
    auto made = OnlineTest::Await(Online(host.World()).Lobbies().CreateLobby("No relay", 8, options));
    ASSERT_TRUE(made);
    noRelayLobby = made.Value().id;
    auto small = OnlineTest::Await(Online(host.World()).Lobbies().CreateLobby("Two seats", 2, options));
    ASSERT_TRUE(small);
    fullLobby = small.Value().id;
  }
  // The second lobby has two seats: the host holds one and this peer takes the other, so the guest
  // finds it full.
  World& filler = SignedInPeer("filler");
  ASSERT_TRUE(OnlineTest::Await(Online(filler).Lobbies().JoinLobbyById(fullLobby, {})));
  const struct {
    const char* name;
    // The calls are stored as functions so that each one starts inside the guest's scope in the
    // loop below; started while the table is built, `instance` would not be looked up for the
    // guest.
    std::function<platform::AsyncOp<bool>()> call;
    const char* line;
  } cases[] = {
      {"unknown id", [] { return RelayManager::instance.Get()->JoinLobby("no-such-lobby", false); }, "Cannot join lobby: "},
      {"unknown code", [] { return RelayManager::instance.Get()->JoinLobby("ZZZZZZ", true); }, "Cannot join lobby: "},
      {"a code naming no allocation", [&] { return RelayManager::instance.Get()->JoinLobby(noRelayLobby, false); },
       "Cannot join lobby: "},
      {"a full lobby", [&] { return RelayManager::instance.Get()->JoinLobby(fullLobby, false); }, "Cannot join lobby: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World::Scope scope(guest.World());
    const std::size_t lines = log_.Lines().size();
    EXPECT_FALSE(Await(c.call()));
    bool wrote = false;
    // Only lines added since this case began are searched, so an earlier case with the same prefix
    // cannot satisfy it. rfind with position 0 matches only at the start of the text.
    for (std::size_t i = lines; i < log_.Lines().size(); ++i) {
      const platform::LogLine& line = log_.Lines()[i];
      wrote = wrote || (line.level == platform::LogLevel::Error && line.text.rfind(c.line, 0) == 0);
    }
    EXPECT_TRUE(wrote);
    EXPECT_FALSE(RelayManager::InLobby.Get());
    EXPECT_FALSE(RelayManager::IsLobbyOwner.Get());
  }
  // The join of the lobby without a relay succeeded at the service: the player gave its slot back.
  ASSERT_TRUE(Step([&] { return Seen(host, noRelayLobby).players.size() == 1; }));
  // The host and the filler: the guest never got a seat here.
  EXPECT_EQ(Seen(host, fullLobby).players.size(), 2u);

  // A host that holds as many relay allocations as the service gives one player creates nothing.
  World::Scope scope(host.World());
  // These eight use up the allowance, so Create is refused at its first step, the relay
  // allocation, before it asks for a lobby.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(OnlineTest::Await(Online(host.World()).Relay().CreateAllocation(2)));
  EXPECT_FALSE(Create(host));
  EXPECT_FALSE(RelayManager::InLobby.Get());
  EXPECT_FALSE(RelayManager::IsLobbyOwner.Get());
  // The host's two lobbies above bypassed its manager, so no id was ever recorded.
  EXPECT_TRUE(RelayManager::LobbyId.Get().empty());
}

TEST_F(RelayManagerTest, TheOwnerLeavingDeletesTheLobbyAndAMemberRemovesItself) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& guest = MenuPeer("Guest");
  {
    World::Scope scope(guest.World());
    RelayManager::instance.Get()->LeaveLobby();  // never in a lobby: nothing to leave
  }
  std::string id;
  {
    World::Scope scope(host.World());
    ASSERT_TRUE(Create(host));
    id = RelayManager::LobbyId.Get();
    Networking::RunningSingleplayer = false;
    Networking::StartServer();
  }
  {
    World::Scope scope(guest.World());
    ASSERT_TRUE(Await(RelayManager::instance.Get()->JoinLobby(id, false)));
    RelayManager::instance.Get()->LeaveLobby();
    EXPECT_FALSE(RelayManager::InLobby.Get());
  }
  // LeaveLobby clears its flags at once but does not wait for the service, so the removal is
  // polled for until only the host is left.
  ASSERT_TRUE(Step([&] { return Seen(host, id).players.size() == 1; }));
  World::Scope scope(host.World());
  RelayManager::instance.Get()->LeaveLobby();
  EXPECT_FALSE(RelayManager::InLobby.Get());
  EXPECT_FALSE(RelayManager::IsLobbyOwner.Get());
  // The deletion is not waited for either; it is complete once looking the lobby up answers 404.
  ASSERT_TRUE(Step([&] { return OnlineTest::AwaitError(Online(host.World()).Lobbies().GetLobby(id)).status == 404; }));
}

// Each menu load brings a new relay manager that hooks the sign-in notices; the old one's hooks end
// with it, and the player stays signed in across the loads.
TEST_F(RelayManagerTest, AfterThreeMenuLoadsOneSignOutIsLoggedOnce) {
  MenuTestWorld& menu = MenuPeer("Host");
  World::Scope scope(menu.World());
  const std::string player = Online(menu.World()).Auth().PlayerId();
  // MenuPeer already loaded the menu once, so these are the second and third loads.
  menu.LoadMenu();
  menu.LoadMenu();
  // The new manager hooks the notices once the service has answered its initialisation.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // The player is already signed in, so no change of state marks the new manager as ready, and a
  // fixed time is waited instead. Step's 3000 rounds sleep at least 1 ms each, which leaves room
  // for the 500 ms.
  Step([&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_EQ(Online(menu.World()).Auth().PlayerId(), player) << "a reloaded menu signs in again";
  const int before = log_.Count("Signed out");
  Online(menu.World()).Auth().SignOut();
  menu.Frames(2);
  // A hook left behind by an old manager would raise this to 2 or 3; a new manager without hooks
  // would give 0.
  EXPECT_EQ(log_.Count("Signed out") - before, 1);
}

// A service that cannot be reached, or that serves another environment: no sign-in, and every call
// fails with its line and leaves the flags clear, without a crash.
class RelayManagerWithoutServiceTest : public ::testing::TestWithParam<bool> {};

// The parameter picks the failure: true reaches a running server that does not serve the manager's
// environment, false uses an address where this test's server does not listen. Both must end in
// the same state.
TEST_P(RelayManagerWithoutServiceTest, NoSignInAndEveryCallFailsCleanly) {
  const bool reachable = GetParam();
  services::lobby::ManualClock clock;
  services::lobby::LobbyServerConfig config = services::lobby::LoopbackTestConfig();
  // The manager asks for "production" by default, so a server that knows only "staging" turns its
  // initialisation down.
  config.environments = {"staging"};
  services::lobby::LobbyServer server(config, clock);
  ASSERT_TRUE(server.Start());
  const std::string address = reachable ? "http://127.0.0.1:" + std::to_string(server.HttpPort()) : "http://127.0.0.1:9";
  // Set before the menu world is made, since the manager starts connecting as soon as that world
  // runs.
  platform::ScopedEnv url("RUBBLE_LOBBY_URL", address);
  platform::LogCapture log;
  MenuTestWorld menu(false);
  World::Scope scope(menu.World());
  // No sign-in will come, so the logged error is the sign that initialisation has finished.
  const auto settled = [&] { return log.Has("The online services could not be initialised"); };
  for (int i = 0; i < 2000 && !settled(); ++i) {
    menu.Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(settled());
  EXPECT_FALSE(menu.World().GetSystem<platform::OnlineServices>().Auth().IsSignedIn());
  RelayManager& relay = *RelayManager::instance.Get();
  // The two calls fail at different places: CreateLobby at the relay allocation, JoinLobby at the
  // lobby join. Each must still complete its operation with false; one left pending would stop at
  // the IsDone assertion.
  for (auto call : {std::function([&] { return relay.CreateLobby("Test game", "Host", "Outpost", "Demolition", false); }),
                    std::function([&] { return relay.JoinLobby("ABCDEF", true); })}) {
    platform::AsyncOp<bool> done = call();
    for (int i = 0; i < 2000 && !done.IsDone(); ++i) {
      menu.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done.IsDone());
    EXPECT_FALSE(done.Take());
    EXPECT_FALSE(RelayManager::InLobby.Get());
    EXPECT_FALSE(RelayManager::IsLobbyOwner.Get());
  }
  EXPECT_TRUE(log.Has("Cannot join lobby: "));
  server.Stop();
}

// Names the two runs after their failure, so a report reads Unreachable for false and
// UnknownEnvironment for true.
INSTANTIATE_TEST_SUITE_P(Services, RelayManagerWithoutServiceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "UnknownEnvironment" : "Unreachable";
                         });

}  // namespace
