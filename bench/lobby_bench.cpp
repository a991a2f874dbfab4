// Lobby service costs on loopback: a lobby query with 1,000 live lobbies through the HTTP API, alone,
// beside slow connections from another address and from 64 clients at once; and the relay's packet
// rate and added latency against direct ENet.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <enet/enet.h>
#include <functional>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/base64.h"
#include "platform/base/log.h"
#include "platform/net/relay_frames.h"
#include "services/lobby/hostile_connections.h"
#include "services/lobby/lobby_server.h"
#include "services/lobby/manual_clock.h"
#include "services/lobby/test_api.h"

namespace {

using namespace services::lobby;
using nlohmann::json;
using Deadline = std::chrono::steady_clock::time_point;

constexpr int kLiveLobbies = 1000;
constexpr int kRoundTrips = 500;
constexpr int kBurstPackets = 2000;
constexpr std::size_t kPacketBytes = 64;
constexpr int kConcurrentClients = 64;
constexpr int kQueriesPerClient = 50;

// AddLobbies creates all its lobbies from one address, so the per-address limit has to reach the
// full 1,000. The per-player limit needs only 20, as 50 hosts share the lobbies evenly.
LobbyServerConfig BenchConfig() {
  LobbyServerConfig config = LoopbackTestConfig();  // the manual clock never refills buckets
  config.limits.maxLobbiesPerPlayer = kLiveLobbies;
  config.limits.maxLobbiesPerAddress = kLiveLobbies;
  return config;
}

// A failed request gives a null value and a body that is not JSON gives a discarded one;
// is_object() is false for both, which is how the query code tells them from an answer. The HTTP
// status is not looked at, so an error answer with a JSON body comes back like any other.
json Post(httplib::Client& client, const std::string& path, const std::string& token, const json& body) {
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  auto result = client.Post(path.c_str(), headers, body.dump(), "application/json");
  return result ? json::parse(result->body, nullptr, false) : json();
}

// Goes straight to the service object, so filling the list costs no HTTP requests. With i % 50 as
// the owner, "host0" gets lobbies 0, 50, 100 and so on up to 950.
void AddLobbies(LobbyServer& server) {
  CreateLobbyRequest request;
  request.maxPlayers = 8;
  request.data = {{"owner", {"Host", Visibility::Public}}, {"map", {"Castle", Visibility::Public}},
                  {"gamemode", {"Siege", Visibility::Public}}, {"code", {"K7PQ2M", Visibility::Member}}};
  for (int i = 0; i < kLiveLobbies; ++i) {
    request.name = "Lobby " + std::to_string(i);
    server.Service().CreateLobby("host" + std::to_string(i % 50), "127.0.0.1", request);
  }
}

// A keep-alive client of the service with its own sign-in.
struct QueryClient {
  explicit QueryClient(int port) : client("127.0.0.1", port) {
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    token = Post(client, "/v1/auth/anonymous", "", json::object()).value("token", "");
  }
  // Returns the number of lobbies listed, and 0 for a failed query, so callers can count a query
  // as answered when the result is above 0.
  std::size_t Query() {
    json answer = Post(client, "/v1/lobbies/query", token, json::object());
    return answer.is_object() ? answer["results"].size() : 0;
  }
  httplib::Client client;
  std::string token;
};

void BM_LobbyQuery(benchmark::State& state) {
  platform::Log::SetEcho(false);
  ManualClock clock;
  LobbyServer server(BenchConfig(), clock);
  if (!server.Start()) return state.SkipWithError("the service did not start");
  AddLobbies(server);
  httplib::Client client("127.0.0.1", server.HttpPort());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  std::string token = Post(client, "/v1/auth/anonymous", "", json::object()).value("token", "");
  std::size_t listed = 0;
  for (auto _ : state) {
    // The timed part covers the whole exchange as a client sees it, including the parse of the
    // answer's body.
    json answer = Post(client, "/v1/lobbies/query", token, json::object());
    listed = answer.is_object() ? answer["results"].size() : 0;
    benchmark::DoNotOptimize(listed);
  }
  state.counters["lobbies"] = kLiveLobbies;
  state.counters["listed"] = static_cast<double>(listed);
  server.Stop();
  platform::Log::SetEcho(true);
}
BENCHMARK(BM_LobbyQuery)->Unit(benchmark::kMicrosecond);

// Takes the values by copy because it sorts them. The index is the fraction of the count, rounded
// down: 500 samples at 0.5 read index 250. The clamp keeps a fraction of 1 on the last element.
double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

// A well-behaved client's query while the hostile address holds `range(0)` connections that send a
// header byte every 100 ms (the service keeps as many as its per-address cap and refuses the rest).
void BM_LobbyUnderSlowClients(benchmark::State& state) {
  platform::Log::SetEcho(false);
  ManualClock clock;
  LobbyServer server(BenchConfig(), clock);
  if (!server.Start()) return state.SkipWithError("the service did not start");
  AddLobbies(server);
  auto slow = OpenHostile(server.HttpPort(), Holding::SlowHeader, static_cast<int>(state.range(0)));
  std::atomic<bool> stop{false};
  std::thread trickler([&] {
    // The round limit ends the thread after about ten minutes even if `stop` is never set. The
    // flag is read once a round, so the join below can wait for a pass over the connections and
    // its 100 ms sleep.
    for (int round = 0; round < 6000 && !stop; ++round) {
      for (auto& c : slow) c->Trickle();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  QueryClient client(server.HttpPort());
  // Each query's time is kept because the benchmark itself reports a mean, which would hide the
  // slow tail that the 99th percentile shows.
  std::vector<double> micros;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(client.Query());
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  // The thread uses `slow` and `stop` by reference, so it has to be joined before either goes out
  // of scope.
  stop = true;
  trickler.join();
  state.counters["slow_connections"] = static_cast<double>(state.range(0));
  state.counters["p50_us"] = Percentile(micros, 0.5);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  server.Stop();
  platform::Log::SetEcho(true);
}
BENCHMARK(BM_LobbyUnderSlowClients)->Arg(0)->Arg(200)->Iterations(500)->Unit(benchmark::kMicrosecond);

// Queries a second from 64 keep-alive clients at once, each on its own thread, over 1,000 lobbies.
void BM_LobbyThroughput(benchmark::State& state) {
  platform::Log::SetEcho(false);
  ManualClock clock;
  LobbyServerConfig config = BenchConfig();
  config.limits.maxConnectionsPerAddress = 2 * kConcurrentClients;  // all the clients share one address
  LobbyServer server(config, clock);
  if (!server.Start()) return state.SkipWithError("the service did not start");
  AddLobbies(server);
  std::vector<std::unique_ptr<QueryClient>> clients;
  // Signing in happens here, outside the measured time. The clients live across iterations and can
  // reuse their connections.
  for (int i = 0; i < kConcurrentClients; ++i) clients.push_back(std::make_unique<QueryClient>(server.HttpPort()));
  std::atomic<int> answered{0};
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (auto& client : clients) {
      threads.emplace_back([&answered, &client] {
        // Each thread has a client to itself and shares only the atomic counter. An iteration
        // makes 64 x 50 = 3,200 queries, and the comparison adds 1 for each that listed a lobby.
        for (int q = 0; q < kQueriesPerClient; ++q) answered += client->Query() > 0;
      });
    }
    for (auto& thread : threads) thread.join();
    // Both this sum and `answered` run over all iterations, so their quotient is the overall rate.
    // Starting and joining the threads is part of the time.
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["clients"] = kConcurrentClients;
  state.counters["answered"] = answered.load();
  state.counters["queries_per_second"] = answered.load() / std::max(seconds, 1e-9);
  server.Stop();
  platform::Log::SetEcho(true);
}
BENCHMARK(BM_LobbyThroughput)->Iterations(3)->Unit(benchmark::kMillisecond);

// One end of an ENet link, kept serviced while it waits.
struct End {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
};

// Services `wait` (and `other`, so its acknowledgements flow) until `wait` receives a packet.
bool Receive(End& wait, End& other, Deadline deadline, Bytes* out = nullptr) {
  ENetEvent event;
  while (std::chrono::steady_clock::now() < deadline) {
    if (other.host) enet_host_service(other.host, &event, 0);
    if (enet_host_service(wait.host, &event, 0) <= 0) continue;
    // In ENet's handshake the connecting side learns of the connection before the accepting side,
    // so Connect can return while the accepting end still has no peer. It is filled in here,
    // before the first packet arrives and needs a reply.
    if (event.type == ENET_EVENT_TYPE_CONNECT) wait.peer = event.peer;
    if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
    if (out) out->assign(event.packet->data, event.packet->data + event.packet->dataLength);
    // ENet hands a received packet over to the caller, so it is freed here, after its bytes have
    // been copied.
    enet_packet_destroy(event.packet);
    return true;
  }
  return false;
}

void Send(End& from, const Bytes& frame) {
  enet_peer_send(from.peer, 1, enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE));
  // Sending only queues the packet; the flush puts it on the wire now instead of at the next
  // service call.
  enet_host_flush(from.host);
}

// `serverSide` is given when the accepting host lives on this thread too: unless it is serviced
// here, the handshake cannot finish. For the relay it is null. On a timeout the End is still
// returned, with a peer that is not connected, and the caller notices when a later Receive fails.
End Connect(int port, End* serverSide, Deadline deadline) {
  End end{enet_host_create(nullptr, 1, 4, 0, 0), nullptr};
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = static_cast<enet_uint16>(port);
  end.peer = enet_host_connect(end.host, &address, 4, 0);
  ENetEvent event;
  bool connected = false;
  while (!connected && std::chrono::steady_clock::now() < deadline) {
    if (serverSide && enet_host_service(serverSide->host, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
      serverSide->peer = event.peer;
    }
    connected = enet_host_service(end.host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
  }
  return end;
}

// How one path carries a frame each way: near is the client, far the host.
struct Path {
  End near;
  End far;
  std::function<Bytes(const Bytes&)> nearFrame;  // what near sends for a payload
  std::function<Bytes(const Bytes&)> farFrame;   // what far sends back for a payload
};

struct PathCost {
  double roundTripMicros = 0;
  double packetsPerSecond = 0;
};

// Runs two phases over one connection: round trips one at a time for latency, then a burst for
// throughput. The frames are built beforehand, so framing on this side costs no measured time. If
// the deadline passes, each figure is worked out from what was completed; 500 round trips in 50 ms
// would give 100 microseconds each.
PathCost Measure(Path& path, Deadline deadline) {
  Bytes payload(kPacketBytes, 0x5a);
  Bytes toFar = path.nearFrame(payload);
  Bytes toNear = path.farFrame(payload);
  auto start = std::chrono::steady_clock::now();
  int done = 0;
  for (; done < kRoundTrips; ++done) {
    Send(path.near, toFar);
    if (!Receive(path.far, path.near, deadline)) break;
    Send(path.far, toNear);
    if (!Receive(path.near, path.far, deadline)) break;
  }
  auto middle = std::chrono::steady_clock::now();
  int received = 0;
  // The whole burst is queued before one flush. Receive then keeps servicing the near end as well,
  // which sends what is still queued and takes in the acknowledgements.
  for (int i = 0; i < kBurstPackets; ++i) enet_peer_send(path.near.peer, 1, enet_packet_create(toFar.data(), toFar.size(), ENET_PACKET_FLAG_RELIABLE));
  enet_host_flush(path.near.host);
  while (received < kBurstPackets && Receive(path.far, path.near, deadline)) ++received;
  auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::micro>(middle - start).count() / std::max(done, 1),
          received / std::max(std::chrono::duration<double>(end - middle).count(), 1e-9)};
}

// A field that is missing or not valid Base64 becomes empty bytes. Only the joining client
// presents the host's connection data, which ties it to that host's allocation.
platform::RelayBind BindOf(const json& allocation, bool withHost) {
  auto bytes = [&](const char* key) { return platform::Base64Decode(allocation.value(key, "")).value_or(Bytes{}); };
  return {bytes("allocationIdBytes"), bytes("key"), withHost ? bytes("hostConnectionData") : Bytes{}};
}

// Connects a host and a client through the relay of `server`; false when a step failed.
bool RelayPath(LobbyServer& server, Path& path, Deadline deadline) {
  httplib::Client client("127.0.0.1", server.HttpPort());
  std::string hostToken = Post(client, "/v1/auth/anonymous", "", json::object()).value("token", "");
  std::string clientToken = Post(client, "/v1/auth/anonymous", "", json::object()).value("token", "");
  json allocation = Post(client, "/v1/relay/allocations", hostToken, {{"maxConnections", 1}});
  std::string code = Post(client, "/v1/relay/allocations/" + allocation.value("allocationId", "") + "/joincode",
                          hostToken, json::object()).value("joinCode", "");
  json joined = Post(client, "/v1/relay/join", clientToken, {{"joinCode", code}});
  path.far = Connect(server.RelayPort(), nullptr, deadline);
  Send(path.far, platform::RelayFrames::Bind(BindOf(allocation, false)));
  End none;
  if (!Receive(path.far, none, deadline)) return false;
  path.near = Connect(server.RelayPort(), nullptr, deadline);
  Send(path.near, platform::RelayFrames::Bind(BindOf(joined, true)));
  Bytes accepted;
  // The client's bind produces a packet for each side. The host's one must be taken here, or
  // Measure would count it as the first frame to arrive.
  if (!Receive(path.near, none, deadline, &accepted) || !Receive(path.far, none, deadline)) return false;
  auto answer = platform::RelayFrames::ReadForClient(accepted);
  std::uint32_t clientId = answer ? answer->clientId : 0;
  path.nearFrame = [](const Bytes& p) { return platform::RelayFrames::ClientData(p); };
  // The host addresses its frames by client id, so the id is captured by value; the function
  // outlives this call.
  path.farFrame = [clientId](const Bytes& p) { return platform::RelayFrames::HostData(clientId, p); };
  return true;
}

Path DirectPath(Deadline deadline) {
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  Path path;
  // The port is left at 0, so the system picks a free one, which is then read back from the socket
  // for the near end to connect to.
  path.far.host = enet_host_create(&address, 1, 4, 0, 0);
  ENetAddress bound{};
  enet_socket_get_address(path.far.host->socket, &bound);
  path.near = Connect(bound.port, &path.far, deadline);
  path.nearFrame = [](const Bytes& p) { return p; };
  path.farFrame = [](const Bytes& p) { return p; };
  return path;
}

// Null members are skipped, so a path whose setup stopped early can be passed. Peers are
// disconnected first because destroying a host frees them.
void Destroy(Path& path) {
  for (End* end : {&path.near, &path.far}) {
    if (end->peer) enet_peer_disconnect_now(end->peer, 0);
    if (end->host) enet_host_destroy(end->host);
  }
}

// One run measures both paths, so the counters compare like with like.
void BM_RelayForward(benchmark::State& state) {
  platform::Log::SetEcho(false);
  enet_initialize();
  ManualClock clock;
  LobbyServer server(BenchConfig(), clock);
  if (!server.Start()) return state.SkipWithError("the service did not start");
  PathCost direct, relayed;
  for (auto _ : state) {
    // One five-second limit covers the setup and the measurement of both paths together.
    Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    Path directPath = DirectPath(deadline);
    Path relayPath;
    bool ok = RelayPath(server, relayPath, deadline);
    if (ok) {
      direct = Measure(directPath, deadline);
      relayed = Measure(relayPath, deadline);
    }
    Destroy(directPath);
    Destroy(relayPath);
    if (!ok) state.SkipWithError("the relay path could not be set up");
  }
  state.counters["direct_rtt_us"] = direct.roundTripMicros;
  state.counters["relay_rtt_us"] = relayed.roundTripMicros;
  // A round trip crosses the relay twice, once each way, so half the difference is the cost of one
  // crossing: 100 against 60 microseconds gives 20.
  state.counters["added_us_per_hop"] = (relayed.roundTripMicros - direct.roundTripMicros) / 2;
  state.counters["direct_pps"] = direct.packetsPerSecond;
  state.counters["relay_pps"] = relayed.packetsPerSecond;
  state.counters["relay_pps_ratio"] = relayed.packetsPerSecond / std::max(direct.packetsPerSecond, 1.0);
  server.Stop();
  platform::Log::SetEcho(true);
}
// One iteration is enough because Measure repeats the exchanges itself; the results are the
// counters, not the benchmark's own time, which also includes the setup.
BENCHMARK(BM_RelayForward)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
