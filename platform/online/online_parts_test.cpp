// The online client's pieces that need no lobby service: addresses, reading the service's JSON,
// analytics lines and plain text requests.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/base/log.h"
#include "platform/online/analytics.h"
#include "platform/online/online_json.h"
#include "platform/online/web_address.h"
#include "platform/online/web_request.h"
#include "platform/store/test_folder.h"

namespace platform {
namespace {

using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Polls until the operation is done, for at least 10 s (5000 waits of 2 ms) before the test fails,
// then takes the result out.
template <class T>
T Wait(AsyncOp<T> op) {
  for (int i = 0; i < 5000 && !op.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(op.IsDone());
  return op.Take();
}

TEST(WebAddressTest, SplitsOriginAndPath) {
  struct Case {
    std::string address;
    // None for an address that must be refused.
    std::optional<std::pair<std::string, std::string>> split;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:7780", std::pair<std::string, std::string>{"http://127.0.0.1:7780", "/"}},
      {"https://ip.example/203.0.113.7/json/",
       std::pair<std::string, std::string>{"https://ip.example", "/203.0.113.7/json/"}},
      {"http://", std::nullopt},
      {"ftp://files.example/", std::nullopt},
      {"127.0.0.1:7780", std::nullopt},
  };
  for (const Case& c : cases) {
    auto split = WebAddress::Parse(c.address);
    // Asserted, not just expected, because the comparison below reads the expected pair whenever
    // the address was split.
    ASSERT_EQ(split.has_value(), c.split.has_value()) << c.address;
    if (split) {
      EXPECT_EQ(std::make_pair(split->origin, split->path), *c.split) << c.address;
    }
  }
  EXPECT_EQ(WebAddress::EncodeSegment("Az09-._~"), "Az09-._~");
  // Encoding works on bytes: the one Cyrillic letter is two bytes in UTF-8 and becomes %D0%99. The
  // line above shows the characters that pass unchanged.
  EXPECT_EQ(WebAddress::EncodeSegment("a b/c?\xd0\x99"), "a%20b%2Fc%3F%D0%99");
}

// Parsed anew on each call, so a test can change its copy without touching the others. It has both
// visibilities and a lobby code, as a member would see it.
json GoodLobby() {
  return json::parse(R"({"id": "L1", "name": "Castle", "lobbyCode": "Q4ZK8P", "isPrivate": true, "isLocked": false,
    "hostId": "P1", "maxPlayers": 8,
    "players": [{"id": "P1", "data": {"Nickname": {"value": "Ann", "visibility": "member"}}}],
    "data": {"map": {"value": "Castle", "visibility": "public"}, "code": {"value": "K7", "visibility": "member"}}})");
}

TEST(OnlineJsonTest, ReadsLobbiesAndRefusesOtherShapes) {
  auto lobby = OnlineJson::ReadLobby(GoodLobby());
  ASSERT_TRUE(lobby);
  EXPECT_EQ(lobby->lobbyCode, "Q4ZK8P");
  EXPECT_TRUE(lobby->isPrivate);
  EXPECT_EQ(lobby->players.at(0).data.at("Nickname").visibility, DataVisibility::Member);
  EXPECT_EQ(lobby->data.at("map").visibility, DataVisibility::Public);
  EXPECT_EQ(lobby->data.at("code").value, "K7");

  json publicView = GoodLobby();
  // Without the code the lobby must still be read, as a non-member's view has none.
  publicView.erase("lobbyCode");
  EXPECT_EQ(OnlineJson::ReadLobby(publicView)->lobbyCode, "");

  struct Case {
    std::string what;
    // Breaks one thing in an otherwise good lobby, so a case that is wrongly accepted names the
    // check that failed.
    std::function<void(json&)> spoil;
  };
  const std::vector<Case> cases = {
      {"not an object", [](json& j) { j = json::array(); }},
      {"id a number", [](json& j) { j["id"] = 5; }},
      {"no name", [](json& j) { j.erase("name"); }},
      {"flag as text", [](json& j) { j["isPrivate"] = "true"; }},
      {"players not a list", [](json& j) { j["players"] = json::object(); }},
      {"player without id", [](json& j) { j["players"][0].erase("id"); }},
      {"entry without value", [](json& j) { j["data"]["map"].erase("value"); }},
      {"value a number", [](json& j) { j["data"]["map"]["value"] = 3; }},
      {"unknown visibility", [](json& j) { j["data"]["map"]["visibility"] = "secret"; }},
      {"code a number", [](json& j) { j["lobbyCode"] = 1; }},
  };
  for (const Case& c : cases) {
    json spoilt = GoodLobby();
    // The first case replaces the whole document with an array; the others alter a single key.
    c.spoil(spoilt);
    EXPECT_FALSE(OnlineJson::ReadLobby(spoilt)) << c.what;
  }
}

TEST(OnlineJsonTest, ReadsAllocationsAndRefusesOtherShapes) {
  const json good = {{"allocationId", "8d2c7f0e-5a41-4b9c-9e13-6f0a2b7c4d58"},
                     {"allocationIdBytes", "jSx/DlpBS5yeE28KK3xNWA=="},
                     {"key", "AQID"},
                     {"connectionData", "BAU="},
                     {"relayAddress", "127.0.0.1"},
                     {"relayPort", 7781}};
  auto host = OnlineJson::ReadAllocation(good);
  ASSERT_TRUE(host);
  // 24 characters make 18 bytes, less 2 for the padding.
  EXPECT_EQ(host->allocationIdBytes.size(), 16u);
  EXPECT_EQ(host->key, (Bytes{1, 2, 3}));
  // "BAU=" has one padding character, so its group gives two bytes; "AQID" above gives three, and
  // "Bg==" below gives one.
  EXPECT_EQ(host->connectionData, (Bytes{4, 5}));
  EXPECT_EQ(host->relayPort, 7781);
  // A host's allocation has no such key, and that is not an error.
  EXPECT_TRUE(host->hostConnectionData.empty());
  json joined = good;
  joined["hostConnectionData"] = "Bg==";
  EXPECT_EQ(OnlineJson::ReadAllocation(joined)->hostConnectionData, Bytes{6});

  // The two numeric ports lie on either side of the 16-bit range, and the third is the right
  // number in the wrong type. The last case shows that an optional key is still checked when it is
  // there.
  for (const auto& [key, value] : std::vector<std::pair<std::string, json>>{{"key", "not base64!"},
                                                                          {"relayPort", 70000},
                                                                          {"relayPort", -1},
                                                                          {"relayPort", "7781"},
                                                                          {"relayAddress", nullptr},
                                                                          {"hostConnectionData", 1}}) {
    json spoilt = good;
    spoilt[key] = value;
    EXPECT_FALSE(OnlineJson::ReadAllocation(spoilt)) << key << " " << value.dump();
  }
}

TEST(OnlineJsonTest, WritesRequestsAsTheServiceReadsThem) {
  CreateLobbyOptions options;
  options.isPrivate = true;
  options.player = {"P1", {{"Nickname", {"Ann", DataVisibility::Member}}}};
  options.data = {{"map", {"Castle", DataVisibility::Public}}};
  // Compared as parsed JSON, so the order of the keys does not matter. isLocked was not set and
  // goes out as its default, false.
  EXPECT_EQ(OnlineJson::CreateLobby("Castle siege", 8, options), json::parse(R"({
    "name": "Castle siege", "maxPlayers": 8, "isPrivate": true, "isLocked": false,
    "player": {"id": "P1", "data": {"Nickname": {"value": "Ann", "visibility": "member"}}},
    "data": {"map": {"value": "Castle", "visibility": "public"}}})"));
  // A player with nothing set still sends its data object, but no id.
  EXPECT_EQ(OnlineJson::Player({}), json::parse(R"({"data": {}})"));
  LobbyUpdate update;
  update.isLocked = true;
  // None removes the entry, so null has to appear in the request.
  update.data = {{"code", std::nullopt}};
  EXPECT_EQ(OnlineJson::Update(update), json::parse(R"({"isLocked": true, "data": {"code": null}})"));
  // Fields that were not set must be absent: sending defaults would overwrite the lobby's name and
  // flags.
  EXPECT_EQ(OnlineJson::Update({}), json::object());
}

TEST(AnalyticsTest, EventsAreAppendedAsJsonLines) {
  TestFolder folder;
  // Points the data folder at the test's own folder, so the file starts out empty and the line
  // count below is exact.
  ScopedEnv data("RUBBLE_DATA_DIR", folder.Path().string());
  LogCapture log;
  Log::SetEcho(false);
  Analytics::CustomEvent("Created lobby");
  Analytics::CustomEvent("Joined lobby by code", {{"code", "Q4ZK8P"}, {"players", 2}});
  // The name holds a byte that is not valid UTF-8, and the text a line break and quotes that must
  // be escaped to keep the event on one line.
  Analytics::CustomEvent("Broken \xff name", {{"text", "line\nbreak \"quoted\""}});
  // An array is not an object, so this event leaves an error in the log and no line in the file.
  Analytics::CustomEvent("Not written", json::array({1, 2}));
  Log::SetEcho(true);
  EXPECT_EQ(log.Count(LogLevel::Error, "Analytics event \"Not written\" not written"), 1);

  std::ifstream file(Analytics::FilePath());
  std::vector<json> lines;
  for (std::string line; std::getline(file, line);) {
    // Parsing without exceptions gives a discarded value for a bad line, so the test can show that
    // line when it fails.
    json parsed = json::parse(line, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << line;
    lines.push_back(parsed);
  }
  // Four events were sent and one was refused.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "Created lobby");
  EXPECT_EQ(lines[0]["fields"], json::object());
  EXPECT_EQ(lines[0]["time"].get<std::string>().size(), 20u);  // 2026-12-27T13:20:05Z
  EXPECT_EQ(lines[1]["fields"]["players"], 2);
  // The bad byte has become U+FFFD, which is these three bytes in UTF-8.
  EXPECT_EQ(lines[2]["event"], "Broken \xef\xbf\xbd name");
  EXPECT_EQ(lines[2]["fields"]["text"], "line\nbreak \"quoted\"");
}

TEST(WebRequestTest, GetsTextAnswersAndReportsFailures) {
  httplib::Server server;
  server.Get("/", [](const httplib::Request&, httplib::Response& r) { r.set_content("203.0.113.7", "text/plain"); });
  server.Get("/203.0.113.7/json/", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"country_name": "Portugal"})", "application/json");
  });
  // The system picks a free port, so the test does not clash with other programs. Binding comes
  // before the thread starts because the address is built from the port.
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

  auto address = Wait(WebRequest::GetText(base));
  ASSERT_TRUE(address);
  auto country = Wait(WebRequest::GetText(base + address.Value() + "/json/"));
  ASSERT_TRUE(country);
  EXPECT_EQ(json::parse(country.Value())["country_name"], "Portugal");
  // No handler matches this path, so the server answers 404, and that status must reach the caller
  // in the error.
  auto missing = Wait(WebRequest::GetText(base + "nothing"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.Error().status, 404);
  // Stopping makes the listening call return, which lets the thread be joined. Nothing answers on
  // the port afterwards, and the next request relies on that.
  server.stop();
  serving.join();

  auto unreachable = Wait(WebRequest::GetText(base));
  ASSERT_FALSE(unreachable);
  // No HTTP answer came, so the status is 0. An address that cannot be parsed gives the same
  // status, again as a result and not as an exception.
  EXPECT_EQ(unreachable.Error().status, 0);
  EXPECT_EQ(Wait(WebRequest::GetText("not an address")).Error().status, 0);
}

}  // namespace
}  // namespace platform
