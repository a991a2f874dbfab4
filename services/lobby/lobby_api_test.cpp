// The lobby service's HTTP API on loopback: sign-in, lobbies, access rules, expiry, limits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/base/base64.h"
#include "platform/base/log.h"
#include "services/lobby/hostile_connections.h"
#include "services/lobby/lobby_server.h"
#include "services/lobby/manual_clock.h"
#include "services/lobby/test_api.h"

namespace services::lobby {
namespace {

using nlohmann::json;

// Each test gets its own server on a loopback port and talks to it over HTTP through TestApi. Time
// moves only when a test advances the manual clock, so expiry and rate limits can be checked to
// the second.
class LobbyApiTest : public ::testing::Test {
 protected:
  void SetUp() override { StartWith(RoomyLimits()); }

  static LobbyLimits RoomyLimits() {
    LobbyLimits limits;
    limits.requestBurst = 1e6;  // the manual clock never refills buckets
    return limits;
  }

  // SetUp calls this for every test, and a test that needs other limits calls it again. Sign in
  // after such a call, because the players of the earlier server belong to a service that is gone.
  void StartWith(LobbyLimits limits) {
    if (server) server->Stop();
    platform::Log::SetEcho(false);
    LobbyServerConfig config = LoopbackTestConfig();
    config.limits = limits;
    server = std::make_unique<LobbyServer>(config, clock);
    ASSERT_TRUE(server->Start());
    // Made anew after Start, because the port is asked of the running server and a restarted one
    // may listen on another.
    api = std::make_unique<TestApi>(server->HttpPort());
  }

  void TearDown() override {
    server->Stop();
    // StartWith turned the log echo off for the whole process, so it is put back for the tests
    // that follow.
    platform::Log::SetEcho(true);
  }

  static json Entry(const std::string& value, const std::string& visibility) {
    // The JSON library reads a braced list of pairs that each begin with a string as an object, so
    // this gives an object with two keys, not an array of arrays. The bodies below rely on the
    // same rule.
    return {{"value", value}, {"visibility", visibility}};
  }

  // A lobby as the game creates it: public owner and map, the relay code for members only.
  json CreateBody(const std::string& name, bool isPrivate, int maxPlayers = 8) {
    return {{"name", name},
            {"maxPlayers", maxPlayers},
            {"isPrivate", isPrivate},
            {"player", {{"data", {{"Nickname", Entry("Host", "member")}}}}},
            {"data", {{"owner", Entry("Host", "public")}, {"map", Entry("Castle", "public")},
                      {"code", Entry("RELAY1", "member")}}}};
  }

  // Returns the lobby as its host sees it, with the lobby code and the member-only data, so tests
  // can take the id and the code from it.
  json Create(const SignedIn& host, const std::string& name, bool isPrivate, int maxPlayers = 8) {
    auto answer = api->Send("POST", "/v1/lobbies", host.token, CreateBody(name, isPrivate, maxPlayers));
    // A gtest ASSERT needs a function that returns void; here a failure is recorded and the test
    // runs on with the error body.
    EXPECT_EQ(answer.status, 201) << answer.body;
    return answer.body;
  }

  // Hands back the whole answer unchecked, because many callers expect a refusal. The player who
  // joins is the owner of the token; the body carries only a nickname.
  ApiAnswer Join(const SignedIn& player, const std::string& lobbyId) {
    json body = {{"player", {{"data", {{"Nickname", Entry("Guest", "member")}}}}}};
    return api->Send("POST", "/v1/lobbies/" + lobbyId + "/join", player.token, body);
  }

  ApiAnswer Get(const SignedIn& player, const std::string& lobbyId) {
    return api->Send("GET", "/v1/lobbies/" + lobbyId, player.token);
  }

  static bool ListsPlayer(const json& lobby, const std::string& playerId) {
    for (const auto& p : lobby["players"]) {
      if (p["id"] == playerId) return true;
    }
    return false;
  }

  // Declared before the server, so it is destroyed after it; the server is built on this clock and
  // must not outlive it.
  ManualClock clock;
  std::unique_ptr<LobbyServer> server;
  std::unique_ptr<TestApi> api;
};

// The route is open, so no player signs in first. An environment that is well formed but unknown
// is a 404, while a body without the field is a 400 from the parser, before the service is asked.
TEST_F(LobbyApiTest, InitialisationKnowsOnlyItsEnvironment) {
  EXPECT_EQ(api->Send("POST", "/v1/init", "", json{{"environment", "production"}}).status, 200);
  auto unknown = api->Send("POST", "/v1/init", "", json{{"environment", "staging"}});
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body["message"], "unknown environment \"staging\"");
  EXPECT_EQ(api->Send("POST", "/v1/init", "", json::object()).status, 400);
}

TEST_F(LobbyApiTest, SignInGivesEachPlayerItsOwnIdAndToken) {
  SignedIn a = api->SignIn();
  SignedIn b = api->SignIn();
  EXPECT_FALSE(a.id.empty());
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(a.token, b.token);

  // Two ways to a 401: without a token the header check refuses the call, while an unknown token
  // passes that check and is turned down by the service.
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/query").status, 401);
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/query", "not-a-token").status, 401);
  // The query has no body at all, which the API takes as an empty object.
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/query", a.token).status, 200);
}

TEST_F(LobbyApiTest, PrivateLobbyIsJoinedByItsCodeOnly) {
  SignedIn host = api->SignIn();
  SignedIn guest = api->SignIn();
  json lobby = Create(host, "Private room", true);
  ASSERT_TRUE(lobby.contains("lobbyCode"));
  EXPECT_EQ(lobby["hostId"], host.id);
  EXPECT_EQ(lobby["data"]["code"]["value"], "RELAY1");
  EXPECT_EQ(lobby["players"][0]["data"]["Nickname"]["value"], "Host");

  // Knowing the id of a private lobby is not enough; the same guest gets in below with the code.
  EXPECT_EQ(Join(guest, lobby["id"]).status, 403);
  // The code is right, but the body names the host as the player while the token belongs to the
  // guest. A player id that differs from the caller must be refused, or one player could act as
  // another.
  json impostor = {{"lobbyCode", lobby["lobbyCode"]}, {"player", {{"id", host.id}}}};
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/joinbycode", guest.token, impostor).status, 403);
  auto wrongCode = api->Send("POST", "/v1/lobbies/joinbycode", guest.token, json{{"lobbyCode", "NOPE42"}});
  EXPECT_EQ(wrongCode.status, 404);

  json body = {{"lobbyCode", lobby["lobbyCode"]}, {"player", {{"data", {{"Nickname", Entry("Guest", "member")}}}}}};
  auto joined = api->Send("POST", "/v1/lobbies/joinbycode", guest.token, body);
  // Stops the test here on failure, since the checks below read fields that an error body does not
  // have.
  ASSERT_EQ(joined.status, 200) << joined.body;
  EXPECT_EQ(joined.body["id"], lobby["id"]);
  EXPECT_EQ(joined.body["playerCount"], 2);
  // The answer to a join already shows the member view, so the guest learns the relay code without
  // a second request. Players stand in joining order: the host at index 0, the guest at 1.
  EXPECT_EQ(joined.body["data"]["code"]["value"], "RELAY1");
  EXPECT_EQ(joined.body["players"][1]["data"]["Nickname"]["value"], "Guest");
}

TEST_F(LobbyApiTest, MembersSeeEverythingOthersOnlyThePublicView) {
  SignedIn host = api->SignIn();
  SignedIn guest = api->SignIn();
  SignedIn stranger = api->SignIn();
  json lobby = Create(host, "Public room", false);

  auto joined = Join(guest, lobby["id"]);
  ASSERT_EQ(joined.status, 200);
  EXPECT_EQ(joined.body["lobbyCode"], lobby["lobbyCode"]);
  // The repeated join is answered with the lobby as it stands, still at two players, instead of
  // adding a second entry for the guest.
  EXPECT_EQ(Join(guest, lobby["id"]).body["playerCount"], 2) << "joining twice keeps one membership";

  auto member = Get(guest, lobby["id"]);
  EXPECT_EQ(member.body["data"]["code"]["value"], "RELAY1");
  EXPECT_EQ(member.body["players"][0]["data"]["Nickname"]["value"], "Host");

  // The stranger may read the lobby but gets the public view. Member entries are left out of the
  // data, and players are still listed and counted, each with an empty data object because
  // Nickname is a member entry.
  auto outside = Get(stranger, lobby["id"]);
  ASSERT_EQ(outside.status, 200);
  EXPECT_FALSE(outside.body.contains("lobbyCode"));
  EXPECT_FALSE(outside.body["data"].contains("code"));
  EXPECT_EQ(outside.body["data"]["map"]["value"], "Castle");
  EXPECT_TRUE(outside.body["players"][0]["data"].empty());
  EXPECT_EQ(outside.body["playerCount"], 2);
}

// The clock stands still in this test, so the three lobbies share one creation time and their
// order rests on the sequence number alone.
TEST_F(LobbyApiTest, QueryListsPublicLobbiesNewestFirstWithoutMemberData) {
  SignedIn a = api->SignIn();
  SignedIn b = api->SignIn();
  SignedIn c = api->SignIn();
  Create(a, "Alpha fort", false);
  Create(b, "Hidden base", true);
  json gamma = Create(c, "gamma FORT", false);
  // Locking keeps players from joining but does not hide the lobby: it is still listed unless the
  // query sets includeLocked to false.
  api->Send("PATCH", "/v1/lobbies/" + gamma["id"].get<std::string>(), c.token, json{{"isLocked", true}});

  // The caller is the host of "Alpha fort", yet the loop below finds no lobby code or member data
  // there: a query gives the public view even to members.
  auto answer = api->Send("POST", "/v1/lobbies/query", a.token, json::object());
  ASSERT_EQ(answer.status, 200);
  const json& results = answer.body["results"];
  // Two of the three lobbies: the private one is left out.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["name"], "gamma FORT");
  EXPECT_EQ(results[1]["name"], "Alpha fort");
  for (const auto& lobby : results) {
    EXPECT_FALSE(lobby.contains("lobbyCode"));
    EXPECT_FALSE(lobby["data"].contains("code"));
    EXPECT_EQ(lobby["data"]["owner"]["value"], "Host");
    EXPECT_EQ(lobby["playerCount"], 1);
    EXPECT_TRUE(lobby["players"][0]["data"].empty());
  }

  struct Case {
    json query;
    std::vector<std::string> names;
  };
  // Without an order the newest comes first, so the base list is gamma, Alpha. Skip applies before
  // count: skip 1 with count 1 gives Alpha, and skip 5 runs past the end and gives an empty list,
  // not an error. The name filter ignores case, as "Fort" finds both "fort" and "FORT", and it
  // does not bring up the private lobby.
  std::vector<Case> cases = {
      {{{"order", "oldest"}}, {"Alpha fort", "gamma FORT"}},
      {{{"order", "name"}}, {"Alpha fort", "gamma FORT"}},
      {{{"nameContains", "Fort"}}, {"gamma FORT", "Alpha fort"}},
      {{{"nameContains", "alpha"}}, {"Alpha fort"}},
      {{{"nameContains", "hidden"}}, {}},
      {{{"includeLocked", false}}, {"Alpha fort"}},
      {{{"count", 1}}, {"gamma FORT"}},
      {{{"count", 1}, {"skip", 1}}, {"Alpha fort"}},
      {{{"skip", 5}}, {}},
  };
  for (const auto& c2 : cases) {
    auto filtered = api->Send("POST", "/v1/lobbies/query", a.token, c2.query);
    ASSERT_EQ(filtered.status, 200) << c2.query;
    std::vector<std::string> names;
    for (const auto& lobby : filtered.body["results"]) names.push_back(lobby["name"]);
    // The vectors are compared whole, so a wrong order fails as well as a wrong selection.
    EXPECT_EQ(names, c2.names) << c2.query;
  }
}

TEST_F(LobbyApiTest, HeartbeatKeepsALobbyAliveAndItsAbsenceDeletesIt) {
  SignedIn host = api->SignIn();
  SignedIn guest = api->SignIn();
  std::string id = Create(host, "Beating", false)["id"];
  ASSERT_EQ(Join(guest, id).status, 200);

  // Being a member is not enough; only the host's heartbeat counts.
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/" + id + "/heartbeat", guest.token).status, 403);
  // Three beats 20 seconds apart cover 60 seconds, twice the 30 after which a silent lobby goes,
  // so each beat must restart the countdown.
  for (int beat = 0; beat < 3; ++beat) {
    clock.Advance(std::chrono::seconds(20));
    EXPECT_EQ(api->Send("POST", "/v1/lobbies/" + id + "/heartbeat", host.token).status, 204);
  }
  // 29 seconds after the last beat the lobby is still there. One more second makes 30, and at
  // exactly 30 it is gone. The read in between does not extend its life, or the second read would
  // find it.
  clock.Advance(std::chrono::seconds(29));
  EXPECT_EQ(Get(guest, id).status, 200);
  // Set up before the clock passes the limit, so the expiry message cannot be missed.
  platform::LogCapture log;
  clock.Advance(std::chrono::seconds(1));
  EXPECT_EQ(Get(guest, id).status, 404);
  EXPECT_TRUE(log.Has("Lobby " + id + " expired: no heartbeat"));
}

TEST_F(LobbyApiTest, RemovePlayerIsForTheHostOrThePlayerItself) {
  SignedIn host = api->SignIn();
  SignedIn kicked = api->SignIn();
  SignedIn leaver = api->SignIn();
  SignedIn other = api->SignIn();
  std::string id = Create(host, "Strict room", false)["id"];
  // The loop goes over pointers, so the signed-in players are not copied into the list.
  for (const auto* p : {&kicked, &leaver, &other}) ASSERT_EQ(Join(*p, id).status, 200);
  // The first argument is who asks, the second who is removed. Only the status is returned, since
  // a successful removal has no body.
  auto remove = [&](const SignedIn& by, const SignedIn& who) {
    return api->Send("DELETE", "/v1/lobbies/" + id + "/players/" + who.id, by.token).status;
  };

  // The order matters: the refused attempt comes while the target is still a member, so the 403 is
  // about the caller's rights and not about a missing player.
  EXPECT_EQ(remove(other, kicked), 403);
  EXPECT_EQ(remove(host, kicked), 204);
  EXPECT_EQ(remove(leaver, leaver), 204);
  EXPECT_EQ(remove(host, leaver), 404) << "already gone";

  // The removed player falls back to what a stranger sees: the lobby can be read, but without its
  // code.
  auto seen = Get(kicked, id);
  ASSERT_EQ(seen.status, 200) << "a removed player still reads the lobby";
  EXPECT_FALSE(ListsPlayer(seen.body, kicked.id));
  EXPECT_FALSE(seen.body.contains("lobbyCode"));
  EXPECT_TRUE(ListsPlayer(seen.body, other.id));

  // The host goes through the same endpoint as the others, but its own removal ends the lobby for
  // the members who are left.
  EXPECT_EQ(remove(host, host), 204);
  EXPECT_EQ(Get(other, id).status, 404) << "the host leaving closes the lobby";
}

// Both players go through the same DELETE endpoint and differ only in who asks. A removal by the
// host bars the player, while leaving by itself does not.
TEST_F(LobbyApiTest, APlayerTheHostRemovedCannotJoinAgain) {
  SignedIn host = api->SignIn();
  SignedIn kicked = api->SignIn();
  SignedIn leaver = api->SignIn();
  json lobby = Create(host, "Strict room", false);
  std::string id = lobby["id"];
  for (const auto* p : {&kicked, &leaver}) ASSERT_EQ(Join(*p, id).status, 200);
  ASSERT_EQ(api->Send("DELETE", "/v1/lobbies/" + id + "/players/" + kicked.id, host.token).status, 204);
  ASSERT_EQ(api->Send("DELETE", "/v1/lobbies/" + id + "/players/" + leaver.id, leaver.token).status, 204);

  auto byId = Join(kicked, id);
  EXPECT_EQ(byId.status, 403);
  EXPECT_EQ(byId.body["message"], "the host removed this player from the lobby");
  json byCode = {{"lobbyCode", lobby["lobbyCode"]}};
  // The ban must hold on both ways in, by id and by code; otherwise a removed player who remembers
  // the code could return.
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/joinbycode", kicked.token, byCode).status, 403);
  EXPECT_EQ(Join(leaver, id).status, 200) << "a player who left by itself may come back";
}

TEST_F(LobbyApiTest, FullOrLockedLobbyRefusesJoiners) {
  SignedIn host = api->SignIn();
  SignedIn first = api->SignIn();
  SignedIn late = api->SignIn();
  // The maximum counts the host too: with 2, the host and one guest fill the lobby and the next
  // player gets a 409.
  std::string id = Create(host, "Duo", false, 2)["id"];
  EXPECT_EQ(Join(first, id).status, 200);
  auto full = Join(late, id);
  EXPECT_EQ(full.status, 409);
  EXPECT_EQ(full.body["message"], "lobby is full");

  // A place is freed before the lobby is locked, so the 403 below can only come from the lock and
  // not from a full lobby.
  EXPECT_EQ(api->Send("DELETE", "/v1/lobbies/" + id + "/players/" + first.id, first.token).status, 204);
  EXPECT_EQ(api->Send("PATCH", "/v1/lobbies/" + id, host.token, json{{"isLocked", true}}).status, 200);
  EXPECT_EQ(Join(late, id).status, 403);
}

TEST_F(LobbyApiTest, OnlyTheHostDeletesOrUpdatesTheLobby) {
  SignedIn host = api->SignIn();
  SignedIn guest = api->SignIn();
  std::string id = Create(host, "Mine", false)["id"];
  ASSERT_EQ(Join(guest, id).status, 200);

  // A null entry in an update deletes that key, here "code", while "map" is replaced. On create a
  // null entry is refused instead.
  json patch = {{"data", {{"map", Entry("Harbour", "public")}, {"code", nullptr}}}};
  // The guest sends the very patch that succeeds for the host right after, so the refusal is about
  // the caller and not the content.
  EXPECT_EQ(api->Send("PATCH", "/v1/lobbies/" + id, guest.token, patch).status, 403);
  auto updated = api->Send("PATCH", "/v1/lobbies/" + id, host.token, patch);
  ASSERT_EQ(updated.status, 200);
  EXPECT_EQ(updated.body["data"]["map"]["value"], "Harbour");
  EXPECT_FALSE(updated.body["data"].contains("code"));

  // A player's data may be changed by that player; a guest may not rename the host, though both
  // are members.
  json nick = {{"data", {{"Nickname", Entry("Renamed", "member")}}}};
  EXPECT_EQ(api->Send("PATCH", "/v1/lobbies/" + id + "/players/" + host.id, guest.token, nick).status, 403);
  auto renamed = api->Send("PATCH", "/v1/lobbies/" + id + "/players/" + guest.id, guest.token, nick);
  ASSERT_EQ(renamed.status, 200);
  EXPECT_EQ(renamed.body["players"][1]["data"]["Nickname"]["value"], "Renamed");

  EXPECT_EQ(api->Send("DELETE", "/v1/lobbies/" + id, guest.token).status, 403);
  EXPECT_EQ(api->Send("DELETE", "/v1/lobbies/" + id, host.token).status, 204);
  EXPECT_EQ(Get(guest, id).status, 404);
  // A second delete finds nothing and answers 404, even for the former host.
  EXPECT_EQ(api->Send("DELETE", "/v1/lobbies/" + id, host.token).status, 404);
}

TEST_F(LobbyApiTest, BadRequestsGetAClearFourHundredAnswer) {
  SignedIn player = api->SignIn();
  // Wraps a data value in an otherwise valid create request, so the refusal can only be about the
  // data.
  auto withData = [](json data) {
    return json{{"name", "Room"}, {"maxPlayers", 8}, {"data", std::move(data)}}.dump();
  };
  // 33 tiny entries, so their number is what gets refused and not the length of a value.
  json manyEntries = json::object();
  for (int i = 0; i < 33; ++i) manyEntries["k" + std::to_string(i)] = {{"value", "v"}};
  struct Case {
    std::string what;
    std::string path;
    std::string body;
    int status;
  };
  // The deeply nested body holds 16,000 brackets and still gets a 400, so it passes the size check
  // and is turned down as JSON or as a non-object. The oversize body is 20 KiB of blanks: a parser
  // would call it malformed with 400, so the 413 shows that size is checked before parsing.
  std::vector<Case> cases = {
      {"malformed JSON", "/v1/lobbies", "{\"name\": ", 400},
      {"not an object", "/v1/lobbies", "[1, 2]", 400},
      {"missing name", "/v1/lobbies", R"({"maxPlayers": 8})", 400},
      {"name of wrong type", "/v1/lobbies", R"({"name": 5, "maxPlayers": 8})", 400},
      {"empty name", "/v1/lobbies", R"({"name": "", "maxPlayers": 8})", 400},
      {"name too long", "/v1/lobbies", json{{"name", std::string(129, 'x')}, {"maxPlayers", 8}}.dump(), 400},
      {"max players as text", "/v1/lobbies", R"({"name": "Room", "maxPlayers": "8"})", 400},
      {"max players as fraction", "/v1/lobbies", R"({"name": "Room", "maxPlayers": 2.5})", 400},
      {"no room at all", "/v1/lobbies", R"({"name": "Room", "maxPlayers": 0})", 400},
      {"privacy as text", "/v1/lobbies", R"({"name": "Room", "maxPlayers": 8, "isPrivate": "yes"})", 400},
      {"data as list", "/v1/lobbies", withData(json::array()), 400},
      {"entry value a number", "/v1/lobbies", withData({{"map", {{"value", 3}}}}), 400},
      {"unknown visibility", "/v1/lobbies", withData({{"map", {{"value", "x"}, {"visibility", "secret"}}}}), 400},
      {"null entry on create", "/v1/lobbies", withData({{"map", nullptr}}), 400},
      {"too many entries", "/v1/lobbies", withData(manyEntries), 400},
      {"value too long", "/v1/lobbies", withData({{"map", {{"value", std::string(1025, 'v')}}}}), 400},
      {"player not an object", "/v1/lobbies", R"({"name": "Room", "maxPlayers": 8, "player": 1})", 400},
      {"query count of wrong type", "/v1/lobbies/query", R"({"count": "all"})", 400},
      {"query count too large", "/v1/lobbies/query", R"({"count": 1000})", 400},
      {"unknown order", "/v1/lobbies/query", R"({"order": "random"})", 400},
      {"allocation without size", "/v1/relay/allocations", "{}", 400},
      {"join code of wrong type", "/v1/relay/join", R"({"joinCode": 12})", 400},
      {"deeply nested", "/v1/lobbies", std::string(8000, '[') + std::string(8000, ']'), 400},
      {"invalid UTF-8 in a name", "/v1/lobbies", "{\"name\": \"\xff\xfe\", \"maxPlayers\": 8}", 400},
      {"oversize body", "/v1/lobbies", std::string(20 * 1024, ' '), 413},
      {"unknown endpoint", "/v1/nothing-here", "{}", 404},
  };
  for (const auto& c : cases) {
    auto answer = api->Send("POST", c.path, player.token, c.body);
    EXPECT_EQ(answer.status, c.status) << c.what;
    // The defaults 0 and "" turn a missing field into a failed check instead of an exception, so
    // every error must carry both its status and a message.
    EXPECT_EQ(answer.body.value("status", 0), c.status) << c.what;
    EXPECT_FALSE(answer.body.value("message", "").empty()) << c.what;
  }
  // The two escaped bytes form one path segment, so the request reaches the lobby route as an id
  // that no lobby has.
  auto oddId = api->Send("GET", "/v1/lobbies/%FF%FE", player.token);
  EXPECT_EQ(oddId.status, 404) << "bytes that are not UTF-8 in the address are echoed safely";
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/query", player.token).status, 200) << "the service is still up";
}

TEST_F(LobbyApiTest, RequestsPerTokenAreRateLimited) {
  LobbyLimits limits;
  // A bucket holds five requests and refills at five a second.
  limits.requestsPerSecond = 5;
  limits.requestBurst = 5;
  StartWith(limits);
  // Signing in is charged to the caller's address and not to a token, so both players start with a
  // full budget of five.
  SignedIn player = api->SignIn();
  SignedIn other = api->SignIn();
  int accepted = 0;
  // The clock stands still during the eight calls, so nothing is refilled: the first five pass and
  // the last three are refused.
  for (int i = 0; i < 8; ++i) accepted += api->Send("POST", "/v1/lobbies/query", player.token).status == 200;
  EXPECT_EQ(accepted, 5);
  auto refused = api->Send("POST", "/v1/lobbies/query", player.token);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body["status"], 429);
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/query", other.token).status, 200) << "each token has its own budget";
  // One second is enough to refill the bucket, so the refused player is served again.
  clock.Advance(std::chrono::seconds(1));
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/query", player.token).status, 200);
}

// Hosting counts as being in a lobby: four are allowed and the fifth is a 409. It is sent directly
// because Create expects a 201.
TEST_F(LobbyApiTest, APlayerIsInALimitedNumberOfLobbies) {
  SignedIn player = api->SignIn();
  for (int i = 0; i < 4; ++i) Create(player, "Room " + std::to_string(i), false);
  auto refused = api->Send("POST", "/v1/lobbies", player.token, CreateBody("One more", false));
  EXPECT_EQ(refused.status, 409);
}

TEST_F(LobbyApiTest, WhatOneAddressCreatesIsCappedAcrossItsAccounts) {
  // The loop below counts up to these caps, so they must agree with the limits that SetUp started
  // the server with.
  const LobbyLimits limits = LoopbackTestConfig().limits;
  // A second client for the same server that connects from another loopback address.
  TestApi hostile(server->HttpPort(), kHostileAddress);
  SignedIn host = api->SignIn();
  // Allocates a relay and asks for its join code from the ordinary address, before the other one
  // has used up its share. It has room for 64 connections, so the refused join at the end cannot
  // be blamed on a full allocation.
  std::string code = api->Send("POST", "/v1/relay/allocations/" +
                                           api->Send("POST", "/v1/relay/allocations", host.token,
                                                     json{{"maxConnections", 64}}).body["allocationId"].get<std::string>() +
                                           "/joincode", host.token).body["joinCode"];
  // The function takes the client as an argument, so the same request can be sent from either
  // address.
  struct Case {
    std::string what;
    int cap;
    std::function<int(TestApi&, const SignedIn&)> create;  // the status
  };
  std::vector<Case> cases = {
      {"lobbies", limits.maxLobbiesPerAddress,
       [&](TestApi& from, const SignedIn& p) {
         return from.Send("POST", "/v1/lobbies", p.token, CreateBody("Room", false)).status;
       }},
      {"allocations", limits.maxAllocationsPerAddress,
       [&](TestApi& from, const SignedIn& p) {
         return from.Send("POST", "/v1/relay/allocations", p.token, json{{"maxConnections", 1}}).status;
       }},
  };
  for (const Case& c : cases) {
    int created = 0;
    // A fresh account for each: the per-player caps never come into it.
    for (int i = 0; i < c.cap + 1; ++i) created += c.create(hostile, hostile.SignIn()) == 201;
    // One attempt more than the cap is made, and exactly the cap succeeds: with a cap of 3, four
    // accounts try and three get through.
    EXPECT_EQ(created, c.cap) << c.what;
    // The other address still gets a 201, so the cap belongs to the address and is not a total for
    // the server.
    EXPECT_EQ(c.create(*api, api->SignIn()), 201) << c.what << " from another address";
  }
  // Must come after the loop, which left this address at its allocation cap. The account is fresh
  // and the code valid, so only the address can be the reason for the 409.
  auto joined = hostile.Send("POST", "/v1/relay/join", hostile.SignIn().token, json{{"joinCode", code}});
  EXPECT_EQ(joined.status, 409) << "a joined allocation counts against the address too";
}

TEST_F(LobbyApiTest, AccountsExpireAfterADayIdleAndTheirNumberIsCapped) {
  LobbyLimits limits = RoomyLimits();
  // The three sign-ins below take every place.
  limits.maxAccounts = 3;
  StartWith(limits);
  SignedIn steady = api->SignIn();
  SignedIn idle = api->SignIn();
  SignedIn third = api->SignIn();
  auto full = api->Send("POST", "/v1/auth/anonymous");
  EXPECT_EQ(full.status, 503);
  EXPECT_EQ(full.body["status"], 503);
  EXPECT_EQ(full.body["message"], "too many players are signed in; try again later");

  // The steady player calls at hour 23 and at hour 46. Each gap is under a day although the total
  // is not, so use must restart the idle time.
  for (int hours : {23, 23}) {
    clock.Advance(std::chrono::hours(hours));
    EXPECT_EQ(api->Send("POST", "/v1/lobbies/query", steady.token).status, 200) << "used within a day";
  }
  // These two checks come before the sweep on purpose: an expired token stops working at once, but
  // its account still counts towards the cap.
  EXPECT_EQ(api->Send("POST", "/v1/auth/anonymous").status, 503) << "idle accounts hold their places until swept";
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/query", idle.token).status, 401) << "idle for 46 hours";
  // The sweep removes the two idle accounts and keeps the steady one. That leaves two places out
  // of three, which the two sign-ins below fill.
  server->Service().ExpireStale();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(api->Send("POST", "/v1/auth/anonymous").status, 200) << "expired accounts make room";
  }
  // The third player was idle as long as the second and is gone too, while the steady token
  // survived the sweep.
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/query", third.token).status, 401);
  EXPECT_EQ(api->Send("POST", "/v1/lobbies/query", steady.token).status, 200);
}

TEST_F(LobbyApiTest, TheApiMeetsItsDocumentAtTheEdges) {
  SignedIn player = api->SignIn();
  // Requests are written out by hand here, so each header line must bring its own line end, and
  // the bare one in the cases closes the header block.
  const std::string auth = "Authorization: Bearer " + player.token + "\r\n";
  const std::string close = "Host: x\r\nConnection: close\r\n";
  // Blanks after the object are valid JSON, so the body is 12 KiB long and still means a count of
  // 5. It must be read as JSON even when the request calls it a form.
  std::string formBody = R"({"count": 5})" + std::string(12 * 1024, ' ');
  struct Case {
    std::string what;
    std::string request;
    int status;
    std::string allow;
  };
  // A known path asked with a wrong method is a 405 and names its methods, while an unknown path
  // is a 404 without an Allow header to check.
  std::vector<Case> cases = {
      {"sign-in with no body and no length", "POST /v1/auth/anonymous HTTP/1.1\r\n" + close + "\r\n", 200, ""},
      {"query with no body and no length", "POST /v1/lobbies/query HTTP/1.1\r\n" + close + auth + "\r\n", 200, ""},
      {"12 KiB of JSON sent as a form", "POST /v1/lobbies/query HTTP/1.1\r\n" + close + auth +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(formBody.size()) +
           "\r\n\r\n" + formBody, 200, ""},
      {"a relay join read with GET", "GET /v1/relay/join HTTP/1.1\r\n" + close + auth + "\r\n", 405, "POST"},
      {"a lobby written with PUT", "PUT /v1/lobbies/some-id HTTP/1.1\r\n" + close + auth + "Content-Length: 2\r\n\r\n{}",
       405, "GET, PATCH, DELETE"},
      {"an unknown path", "GET /v1/nothing HTTP/1.1\r\n" + close + auth + "\r\n", 404, ""},
  };
  for (const Case& c : cases) {
    RawAnswer answer = RawRequest(server->HttpPort(), c.request);
    EXPECT_EQ(answer.status, c.status) << c.what;
    // Only error bodies repeat the status; these successful answers have no such field.
    if (c.status != 200) {
      EXPECT_EQ(answer.body["status"], c.status) << c.what;
    }
    if (!c.allow.empty()) {
      // Compared as text, so the methods must come in the order in which the routes were
      // registered.
      EXPECT_NE(answer.head.find("Allow: " + c.allow), std::string::npos) << c.what << answer.head;
    }
  }
}

TEST_F(LobbyApiTest, RelayAllocationsAreJoinedByTheirCode) {
  SignedIn host = api->SignIn();
  SignedIn guest = api->SignIn();
  auto allocation = api->Send("POST", "/v1/relay/allocations", host.token, json{{"maxConnections", 1}});
  ASSERT_EQ(allocation.status, 201) << allocation.body;
  const json& a = allocation.body;
  EXPECT_EQ(a["relayAddress"], "127.0.0.1");
  EXPECT_EQ(a["relayPort"], server->RelayPort());
  auto idBytes = platform::Base64Decode(a["allocationIdBytes"].get<std::string>());
  // Stops the test if the text is not valid Base64, because the next line dereferences the result.
  ASSERT_TRUE(idBytes);
  EXPECT_EQ(idBytes->size(), 16u);
  EXPECT_EQ(a["allocationId"].get<std::string>().size(), 36u);
  EXPECT_EQ(platform::Base64Decode(a["key"].get<std::string>())->size(), 32u);

  std::string codePath = "/v1/relay/allocations/" + a["allocationId"].get<std::string>() + "/joincode";
  // Only the player who made the allocation may ask for its code.
  EXPECT_EQ(api->Send("POST", codePath, guest.token).status, 403);
  auto code = api->Send("POST", codePath, host.token);
  ASSERT_EQ(code.status, 200);
  EXPECT_EQ(api->Send("POST", codePath, host.token).body, code.body) << "one code per allocation";

  auto joined = api->Send("POST", "/v1/relay/join", guest.token, json{{"joinCode", code.body["joinCode"]}});
  ASSERT_EQ(joined.status, 200) << joined.body;
  // The guest gets an allocation of its own, with another id and key, plus the host's connection
  // data to reach the host by.
  EXPECT_EQ(joined.body["hostConnectionData"], a["connectionData"]);
  EXPECT_NE(joined.body["allocationId"], a["allocationId"]);
  EXPECT_NE(joined.body["key"], a["key"]);
  // The single connection is taken by now, yet the host gets a 403 and not the 409 of the late
  // player: ownership is checked before room.
  auto own = api->Send("POST", "/v1/relay/join", host.token, json{{"joinCode", code.body["joinCode"]}});
  EXPECT_EQ(own.status, 403) << "a host does not join its own allocation";
  EXPECT_EQ(own.body["message"], "a host cannot join its own allocation");
  SignedIn late = api->SignIn();
  EXPECT_EQ(api->Send("POST", "/v1/relay/join", late.token, json{{"joinCode", code.body["joinCode"]}}).status, 409)
      << "one connection was asked for";

  // No one has bound to the relay, so after 60 seconds the allocation is gone both for joiners and
  // for its host.
  clock.Advance(std::chrono::seconds(60));
  EXPECT_EQ(api->Send("POST", "/v1/relay/join", guest.token, json{{"joinCode", code.body["joinCode"]}}).status, 404)
      << "an allocation never bound expires";
  EXPECT_EQ(api->Send("POST", codePath, host.token).status, 404);
}

}  // namespace
}  // namespace services::lobby
