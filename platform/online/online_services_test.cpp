// The online client against the real lobby service on 127.0.0.1: sign-in, lobbies with relay
// allocations as the game's lobby flow makes them, listings, member rules and errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/object/behaviour.h"
#include "platform/online/online_test_fixture.h"

namespace platform {
namespace {

// A non-member's listing or lookup leaves such an entry out, which is how a lobby can carry its
// relay code without publishing it.
DataEntry Member(std::string value) { return {std::move(value), DataVisibility::Member}; }
DataEntry Public(std::string value) { return {std::move(value), DataVisibility::Public}; }

// The id may be empty: ClientFlow joins with "" and the host still finds that player under its
// signed-in id.
LobbyPlayerRecord Player(const std::string& id, const std::string& nickname) {
  return {id, {{"Nickname", Member(nickname)}}};
}

bool HasPlayer(const LobbyRecord& lobby, const std::string& id) {
  return std::any_of(lobby.players.begin(), lobby.players.end(), [&](const auto& p) { return p.id == id; });
}

// What a host's lobby creation does, awaited step by step in a routine on the main thread.
struct HostFlow : Behaviour {
  // The results are filled in as the steps succeed, so after a failure those reached before it
  // stay set.
  std::optional<RelayAllocation> allocation;
  std::string joinCode;
  std::optional<LobbyRecord> lobby;
  // Stays empty on success, so the tests compare it with "" before they read the optionals.
  std::string failure;
  // Set last, both on success and in Fail, so that a failed step ends the wait at once instead of
  // using up StepUntil's tries.
  bool done = false;

  // The order is forced by the data: a relay call without a sign-in gets 401, the join code is
  // asked for by the allocation's id, and the lobby is made last because its data carries the join
  // code to the clients.
  Routine Run(bool isPrivate) {
    OnlineServices& online = GetWorld().GetSystem<OnlineServices>();
    auto init = co_await online.Initialize("production");
    // Fail returns void, so co_return can take the call as its operand; the first error is
    // recorded and the routine ends there.
    if (!init) co_return Fail(init.Error());
    auto player = co_await online.Auth().SignInAnonymously();
    if (!player) co_return Fail(player.Error());
    auto made = co_await online.Relay().CreateAllocation(10);
    if (!made) co_return Fail(made.Error());
    allocation = made.Value();
    auto code = co_await online.Relay().GetJoinCode(allocation->allocationId);
    if (!code) co_return Fail(code.Error());
    joinCode = code.Value();
    CreateLobbyOptions options;
    options.isPrivate = isPrivate;
    options.player = Player(online.Auth().PlayerId(), "Ann");
    // Only "code" is a member entry here. The rest may be shown to anyone who can see the lobby,
    // but the way into the relay is for those who joined.
    options.data = {{"owner", Public("Ann")},   {"map", Public("Castle")},  {"gamemode", Public("Siege")},
                    {"code", Member(joinCode)}, {"version", Public("0.1")}, {"platform", Public("2")}};
    auto created = co_await online.Lobbies().CreateLobby("Castle siege", 8, options);
    if (!created) co_return Fail(created.Error());
    lobby = created.Value();
    done = true;
  }
  void Fail(const ServiceError& error) {
    failure = error.message;
    done = true;
  }
};

// What a client's join by code does: the lobby, its member-only relay code, the relay join.
struct ClientFlow : Behaviour {
  std::optional<LobbyRecord> lobby;
  std::optional<RelayAllocation> allocation;
  std::string failure;
  bool done = false;

  // The code is taken by value so that the routine's frame holds its own copy; a reference could
  // dangle once the caller goes on while the routine waits.
  Routine Run(std::string lobbyCode) {
    OnlineServices& online = GetWorld().GetSystem<OnlineServices>();
    auto player = co_await online.Auth().SignInAnonymously();
    if (!player) co_return Fail(player.Error());
    LobbyPlayerRecord record{"", {{"Nickname", Member("Bo")}, {"c", Member("1")}}};
    auto joined = co_await online.Lobbies().JoinLobbyByCode(lobbyCode, record);
    if (!joined) co_return Fail(joined.Error());
    lobby = joined.Value();
    // The answer to the join is already a member's view, so the member-only entry can be read
    // without fetching the lobby again.
    auto code = lobby->data.find("code");
    // Status 0 because no service answer stands behind this error; Fail keeps just the message.
    if (code == lobby->data.end()) co_return Fail({0, "no code"});
    auto relay = co_await online.Relay().JoinAllocation(code->second.value);
    if (!relay) co_return Fail(relay.Error());
    allocation = relay.Value();
    done = true;
  }
  void Fail(const ServiceError& error) {
    failure = error.message;
    done = true;
  }
};

// The host's flow runs to its end before the client's begins, because the client needs the lobby
// code that the finished lobby holds. The two share nothing else but the service, as two separate
// games would.
TEST_F(OnlineTest, AHostMakesAPrivateLobbyWithARelayAndAClientJoinsItByCode) {
  World& hostWorld = AddPeer("host");
  World& clientWorld = AddPeer("client");
  int signedIn = 0;
  // Subscribed before the flow starts, so that the notice of its sign-in cannot be missed.
  Online(hostWorld).Auth().SignedIn.Subscribe([&] { ++signedIn; });
  EXPECT_FALSE(Online(hostWorld).Auth().IsSignedIn());
  EXPECT_EQ(Online(hostWorld).Address(), ServiceAddress());

  HostFlow& host = hostWorld.CreateGameObject("RelayManager").AddComponent<HostFlow>();
  host.StartCoroutine(host.Run(true));
  ASSERT_TRUE(StepUntil([&] { return host.done; }));
  // Stops here after a failed flow, since dereferencing the empty optionals below would be
  // undefined behaviour.
  ASSERT_EQ(host.failure, "");
  EXPECT_EQ(signedIn, 1);
  const std::string hostId = Online(hostWorld).Auth().PlayerId();
  EXPECT_FALSE(hostId.empty());

  const RelayAllocation& hostRelay = *host.allocation;
  EXPECT_EQ(hostRelay.relayAddress, "127.0.0.1");
  EXPECT_EQ(hostRelay.relayPort, server_->RelayPort());
  // The id comes in two forms of one size each: 16 raw bytes, and 36 characters of text, which
  // fits 32 hex digits and 4 hyphens.
  EXPECT_EQ(hostRelay.allocationIdBytes.size(), 16u);
  EXPECT_EQ(hostRelay.allocationId.size(), 36u);
  EXPECT_EQ(hostRelay.key.size(), 32u);
  EXPECT_FALSE(hostRelay.connectionData.empty());
  // A host has no other host to reach, so this is empty; for the client it must equal the host's
  // own connection data, as checked further down.
  EXPECT_TRUE(hostRelay.hostConnectionData.empty());
  const LobbyRecord& made = *host.lobby;
  EXPECT_TRUE(made.isPrivate);
  EXPECT_FALSE(made.isLocked);
  EXPECT_EQ(made.name, "Castle siege");
  EXPECT_EQ(made.hostId, hostId);
  EXPECT_EQ(made.lobbyCode.size(), 6u);
  EXPECT_EQ(made.data.at("code").value, host.joinCode);
  EXPECT_EQ(made.data.at("code").visibility, DataVisibility::Member);

  ClientFlow& client = clientWorld.CreateGameObject("RelayManager").AddComponent<ClientFlow>();
  client.StartCoroutine(client.Run(made.lobbyCode));
  ASSERT_TRUE(StepUntil([&] { return client.done; }));
  ASSERT_EQ(client.failure, "");
  EXPECT_EQ(client.lobby->id, made.id);
  // Players stand in the order they joined: the host is at 0 and the client at 1, which the
  // indexing here and below relies on.
  EXPECT_EQ(client.lobby->players.size(), 2u);
  EXPECT_EQ(client.lobby->players[1].data.at("c").value, "1");
  EXPECT_EQ(client.allocation->hostConnectionData, hostRelay.connectionData);
  // Joining gives the client an allocation of its own that points at the host's, not a second
  // handle on the same one.
  EXPECT_NE(client.allocation->allocationIdBytes, hostRelay.allocationIdBytes);

  // host.lobby was stored before the client joined and does not change by itself, so the host has
  // to fetch the lobby again to see the new player.
  auto seenByHost = Await(Online(hostWorld).Lobbies().GetLobby(made.id));
  ASSERT_TRUE(seenByHost);
  EXPECT_TRUE(HasPlayer(seenByHost.Value(), Online(clientWorld).Auth().PlayerId()));
  EXPECT_EQ(seenByHost.Value().players[1].data.at("Nickname").value, "Bo");
}

// Three lobbies are made in the order Alpha, Secret, Bravo. The listing drops the private Secret
// and turns the rest round, which gives Bravo, Alpha.
TEST_F(OnlineTest, QueryListsPublicLobbiesNewestFirstWithTheirPublicDataOnly) {
  World& host = SignedInPeer("host");
  World& browser = SignedInPeer("browser");
  CreateLobbyOptions open;
  open.player = Player("", "Ann");
  open.data = {{"map", Public("Castle")}, {"code", Member("K7PQ2M")}};
  // Copied once the player and data are set, so the three option sets differ in their flags alone.
  CreateLobbyOptions hidden = open;
  hidden.isPrivate = true;
  CreateLobbyOptions locked = open;
  locked.isLocked = true;
  ASSERT_TRUE(Await(Online(host).Lobbies().CreateLobby("Alpha", 8, open)));
  ASSERT_TRUE(Await(Online(host).Lobbies().CreateLobby("Secret", 8, hidden)));
  ASSERT_TRUE(Await(Online(host).Lobbies().CreateLobby("Bravo", 8, locked)));

  // The host belongs to both listed lobbies and the browser to neither, yet both must get the same
  // reduced view: a listing does not depend on who asks.
  for (World* asker : {&browser, &host}) {
    auto listed = Await(Online(*asker).Lobbies().QueryLobbies());
    ASSERT_TRUE(listed) << asker->Name();
    std::vector<std::string> names;
    for (const LobbyRecord& lobby : listed.Value()) {
      names.push_back(lobby.name);
      EXPECT_TRUE(lobby.lobbyCode.empty()) << lobby.name;
      EXPECT_EQ(lobby.data.count("code"), 0u) << lobby.name;
      EXPECT_EQ(lobby.data.at("map").value, "Castle");
      ASSERT_EQ(lobby.players.size(), 1u);
      EXPECT_TRUE(lobby.players[0].data.empty()) << "player data is for members only";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bravo", "Alpha"})) << asker->Name();
    // Bravo comes first and is the locked one; a lock does not take a lobby off the list.
    EXPECT_TRUE(listed.Value()[0].isLocked);
  }
}

// One lobby is taken through joining, filling up, updating, leaving and deletion. Each step builds
// on the state the last one left, so moving one changes what the later checks mean.
TEST_F(OnlineTest, MembersFollowTheLobbyRules) {
  World& host = SignedInPeer("host");
  World& guest = SignedInPeer("guest");
  const std::string hostId = Online(host).Auth().PlayerId();
  const std::string guestId = Online(guest).Auth().PlayerId();
  CreateLobbyOptions options;
  options.player = Player(hostId, "Ann");
  options.data = {{"code", Member("K7PQ2M")}};
  // Two seats, so that the host and the guest fill the lobby and a third player has to be turned
  // away.
  auto made = Await(Online(host).Lobbies().CreateLobby("Harbour", 2, options));
  ASSERT_TRUE(made);
  const std::string id = made.Value().id;

  auto joined = Await(Online(guest).Lobbies().JoinLobbyById(id, Player("", "Bo")));
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined.Value().data.at("code").value, "K7PQ2M");
  // Tried before the lobby is locked below, so the 409 comes from the full lobby and not from the
  // lock.
  EXPECT_EQ(AwaitError(Online(SignedInPeer("late")).Lobbies().JoinLobbyById(id, Player("", "Cy"))).status, 409);

  EXPECT_TRUE(Await(Online(host).Lobbies().SendHeartbeat(id)));
  LobbyUpdate update;
  // A key with a value is set and a key with nullopt is removed: the data goes from {code} to
  // {map}.
  update.data = {{"map", Public("Harbour")}, {"code", std::nullopt}};
  update.isLocked = true;
  auto updated = Await(Online(host).Lobbies().UpdateLobby(id, update));
  ASSERT_TRUE(updated);
  EXPECT_TRUE(updated.Value().isLocked);
  EXPECT_EQ(updated.Value().data.count("code"), 0u);
  // The guest edits its own entry while the lobby is already locked; the lock does not freeze the
  // data of those inside.
  auto renamed = Await(Online(guest).Lobbies().UpdatePlayerData(id, guestId, {{"Nickname", Member("Bob")}}));
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed.Value().players[1].data.at("Nickname").value, "Bob");

  // The guest leaves; its later look at the lobby is the public view without itself in it.
  EXPECT_TRUE(Await(Online(guest).Lobbies().RemovePlayer(id, guestId)));
  // The lobby is locked but not private, so someone who has left can still look it up by id.
  auto afterLeaving = Await(Online(guest).Lobbies().GetLobby(id));
  ASSERT_TRUE(afterLeaving);
  EXPECT_FALSE(HasPlayer(afterLeaving.Value(), guestId));
  // The lobby code is withheld from a non-member, while the public "map" set by the update stays
  // visible.
  EXPECT_TRUE(afterLeaving.Value().lobbyCode.empty());
  EXPECT_TRUE(afterLeaving.Value().data.count("map"));

  EXPECT_TRUE(Await(Online(host).Lobbies().DeleteLobby(id)));
  const ServiceError gone = AwaitError(Online(guest).Lobbies().GetLobby(id));
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(gone.message, "lobby " + id + " not found");
}

// Each refused call must bring back the service's status and its own text. The setup gives the
// callers distinct roles: the host owns the lobbies and the allocation, the other is a plain
// member, and the stranger has not signed in.
TEST_F(OnlineTest, FailuresArriveAsErrorsWithTheServiceMessage) {
  World& host = SignedInPeer("host");
  World& other = SignedInPeer("other");
  World& stranger = AddPeer("stranger");
  auto allocation = Await(Online(host).Relay().CreateAllocation(4));
  ASSERT_TRUE(allocation);
  CreateLobbyOptions options;
  auto lobby = Await(Online(host).Lobbies().CreateLobby("Quarry", 8, options));
  ASSERT_TRUE(lobby);
  const std::string id = lobby.Value().id;
  auto privateLobby = Await(Online(host).Lobbies().CreateLobby("Hidden", 8, CreateLobbyOptions{true, false, {}, {}}));
  ASSERT_TRUE(privateLobby);
  // The other player must be a member, so that the 403 answers below are about not being the host
  // rather than about being outside the lobby.
  ASSERT_TRUE(Await(Online(other).Lobbies().JoinLobbyById(id, {})));

  struct Case {
    std::string what;
    // Wrapped in a function so that a call starts when its turn comes in the loop, not while the
    // table is being built.
    std::function<ServiceError()> call;
    int status;
    std::string message;  // empty: any message
  };
  // Several cases aim at the same lobby, which works because a refused heartbeat, removal or
  // deletion leaves it as it was. The last id holds a space and a question mark; its message
  // proves that it reached the service whole and was not cut off as a query.
  const std::vector<Case> cases = {
      {"unknown environment", [&] { return AwaitError(Online(host).Initialize("staging")); }, 404,
       "unknown environment \"staging\""},
      {"not signed in", [&] { return AwaitError(Online(stranger).Relay().CreateAllocation(4)); }, 401,
       "not signed in to the lobby service"},
      {"someone else's join code",
       [&] { return AwaitError(Online(other).Relay().GetJoinCode(allocation.Value().allocationId)); }, 403,
       "only the allocation's creator may get its join code"},
      {"unknown join code", [&] { return AwaitError(Online(other).Relay().JoinAllocation("NOPE42")); }, 404,
       "no allocation has join code \"NOPE42\""},
      {"unknown lobby code", [&] { return AwaitError(Online(other).Lobbies().JoinLobbyByCode("ZZZZZZ", {})); }, 404,
       "no lobby has code \"ZZZZZZ\""},
      {"private lobby by id",
       [&] { return AwaitError(Online(other).Lobbies().JoinLobbyById(privateLobby.Value().id, {})); }, 403,
       "a private lobby is joined by its lobby code"},
      {"heartbeat by a member", [&] { return AwaitError(Online(other).Lobbies().SendHeartbeat(id)); }, 403,
       "only the host sends heartbeats"},
      {"member removes the host",
       [&] { return AwaitError(Online(other).Lobbies().RemovePlayer(id, Online(host).Auth().PlayerId())); }, 403,
       "only the host may remove another player"},
      {"member deletes", [&] { return AwaitError(Online(other).Lobbies().DeleteLobby(id)); }, 403,
       "only the host may delete the lobby"},
      {"name too long",
       [&] { return AwaitError(Online(host).Lobbies().CreateLobby(std::string(200, 'n'), 8, options)); }, 400, ""},
      {"an id to be escaped", [&] { return AwaitError(Online(host).Lobbies().GetLobby("a b?")); }, 404,
       "lobby a b? not found"},
  };
  for (const Case& c : cases) {
    const ServiceError error = c.call();
    EXPECT_EQ(error.status, c.status) << c.what << ": " << error.message;
    if (c.message.empty()) {
      EXPECT_FALSE(error.message.empty()) << c.what;
    } else {
      EXPECT_EQ(error.message, c.message) << c.what;
    }
  }
}

// The first address is well formed but nothing is expected to listen on port 1. The other two fail
// by their form: one has a scheme other than http, the other has none. No HTTP answer exists in
// these cases, hence status 0.
TEST_F(OnlineTest, NoServiceAtTheAddressIsAnErrorWithoutStatus) {
  struct Case {
    std::string address;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:1", "did not answer"},
      {"ftp://127.0.0.1", "not a usable lobby service address"},
      {"127.0.0.1:7780", "not a usable lobby service address"},
  };
  for (const Case& c : cases) {
    // Must come before AddPeer, which makes the peer's online services at once; they read the
    // variable at that moment and a later change would not reach them.
    ScopedEnv address("RUBBLE_LOBBY_URL", c.address);
    World& peer = AddPeer("offline " + c.address);
    int failed = 0;
    Online(peer).Auth().SignInFailed.Subscribe([&](const ServiceError&) { ++failed; });
    const ServiceError error = AwaitError(Online(peer).Auth().SignInAnonymously());
    EXPECT_EQ(error.status, 0) << c.address;
    // Looks for a part of the message, so the wording around it is free to differ.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.address << ": " << error.message;
    // The call's result can be ready before the event fires, since notices are delivered at the
    // start of a frame. The worlds are stepped on until it arrives; the count is checked next, so
    // the result here is not needed.
    StepUntil([&] { return failed > 0; });
    EXPECT_EQ(failed, 1) << c.address;
    EXPECT_FALSE(Online(peer).Auth().IsSignedIn());
  }
  // With the variable absent, a newly made peer falls back to the built-in address.
  ScopedEnv unset("RUBBLE_LOBBY_URL", std::nullopt);
  EXPECT_EQ(Online(AddPeer("default")).Address(), "http://127.0.0.1:7780");
}

TEST_F(OnlineTest, SigningOutForgetsThePlayer) {
  World& peer = SignedInPeer("peer");
  int signedOut = 0;
  Online(peer).Auth().SignedOut.Subscribe([&] { ++signedOut; });
  Online(peer).Auth().SignOut();
  // No step lies between, so SignOut has to raise the event itself before it returns, unlike the
  // notices that wait for a frame.
  EXPECT_EQ(signedOut, 1);
  EXPECT_FALSE(Online(peer).Auth().IsSignedIn());
  EXPECT_EQ(AwaitError(Online(peer).Lobbies().QueryLobbies()).status, 401);
}

// The client learns that its token is stale from a 401 to an ordinary call, not from a timer of
// its own, and then drops the sign-in by itself.
TEST_F(OnlineTest, ATokenTheServiceNoLongerKnowsSignsThePlayerOut) {
  World& peer = SignedInPeer("peer");
  int signedOut = 0;
  Online(peer).Auth().SignedOut.Subscribe([&] { ++signedOut; });
  // This is the clock the service was started with. A day is enough for it to stop accepting the
  // token, and the test need not wait.
  clock_.Advance(std::chrono::hours(24));
  EXPECT_EQ(AwaitError(Online(peer).Lobbies().QueryLobbies()).status, 401);
  // The 401 can reach the caller a frame before the SignedOut notice does.
  StepUntil([&] { return signedOut > 0; });
  EXPECT_EQ(signedOut, 1);
  EXPECT_FALSE(Online(peer).Auth().IsSignedIn());
  ASSERT_TRUE(Await(Online(peer).Auth().SignInAnonymously())) << "the next sign-in works";
  EXPECT_TRUE(Await(Online(peer).Lobbies().QueryLobbies()));
}

}  // namespace
}  // namespace platform
