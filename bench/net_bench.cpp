// Network costs: a client's input stream to the host, and the host's client calls to 7 clients,
// both over ENet on 127.0.0.1.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/base/log.h"
#include "platform/net/enet_transport.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace platform {
namespace {

constexpr std::uint32_t kMoveCall = 0x4001;
constexpr std::uint32_t kPitchCall = 0x4002;
constexpr std::uint32_t kEffectCall = 0x4003;

// Sends what the local player sends every physics step: its movement input and camera pitch.
class InputAvatar : public NetworkBehaviour {
 public:
  // Counts handler runs on this copy: on the host the owner's moves and pitches, on a client the
  // broadcast effects.
  int received = 0;
  bool streaming = false;

  InputAvatar() {
    RegisterServerRpc(kMoveCall, &InputAvatar::Move_ServerRpc, RpcRequire::Owner);
    RegisterServerRpc(kPitchCall, &InputAvatar::Pitch_ServerRpc, RpcRequire::Owner);
    RegisterClientRpc(kEffectCall, &InputAvatar::Effect_ClientRpc);
  }
  void FixedUpdate() override {
    // Only the owning client's copy sends, and only once `streaming` is set, so no input calls go
    // out while the session is still joining.
    if (!streaming || !IsOwner() || IsServer()) return;
    SendServerRpc(kMoveCall, Vector3(0.3f, 0, 4.5f));
    SendServerRpc(kPitchCall, 12.5f);
  }
  void Move_ServerRpc(Vector3) { ++received; }
  void Pitch_ServerRpc(float) { ++received; }
  void Effect_ClientRpc(Vector3, std::int32_t) { ++received; }
  void Broadcast() { SendClientRpc(kEffectCall, RpcTargets::All(), Vector3(1, 2, 3), 4); }
};

// `manager` points into `world` and lives as long as it. The world is on the heap, so moving a
// peer into a vector keeps the pointer valid.
struct BenchPeer {
  std::unique_ptr<World> world;
  NetworkManager* manager = nullptr;
};

BenchPeer MakePeer(const std::string& name, std::unique_ptr<Transport> transport) {
  BenchPeer peer{std::make_unique<World>(name), nullptr};
  World::Scope scope(*peer.world);
  peer.manager = &peer.world->CreateGameObject("NetworkManager").AddComponent<NetworkManager>();
  peer.manager->PlayerTemplate = "Player";
  // Registered on each peer before its session starts, so host and clients build the player from
  // the same components.
  peer.manager->RegisterTemplate("Player", [](World& w) {
    GameObject& player = w.CreateGameObject("Player");
    player.AddComponent<NetworkObject>();
    player.AddComponent<InputAvatar>();
    return &player;
  });
  peer.manager->SetTransport(std::move(transport));
  return peer;
}

// A host and `clients` joined clients, stepped together.
struct Session {
  explicit Session(int clientCount) {
    Log::SetEcho(false);
    host = MakePeer("bench-host", std::make_unique<EnetTransport>("127.0.0.1", 0));
    {
      World::Scope scope(*host.world);
      host.manager->StartHost();
    }
    // Port 0 lets the system choose a free port, so the real number has to be read after StartHost
    // and before the first client is made.
    const auto port = static_cast<EnetTransport*>(host.manager->GetTransport())->Port();
    for (int i = 0; i < clientCount; ++i) {
      this->clients.push_back(
          MakePeer("bench-client-" + std::to_string(i), std::make_unique<EnetTransport>("127.0.0.1", port)));
      World::Scope scope(*this->clients.back().world);
      this->clients.back().manager->StartClient();
    }
    // Stops after 2000 frames even if a client is still out; callers check Avatar for null before
    // they measure.
    for (int frame = 0; frame < 2000 && !AllJoined(); ++frame) Step(1.0f / 60.0f);
  }
  ~Session() { Log::SetEcho(true); }
  bool AllJoined() const {
    for (const auto& c : clients) {
      if (!c.manager->IsConnectedClient()) return false;
    }
    return true;
  }
  // The host goes first, so what a client sends in this step reaches it in the next one at the
  // earliest.
  void Step(float dt) {
    host.world->Step(dt);
    for (auto& c : clients) c.world->Step(dt);
  }
  // Each peer holds its own copy of a player's avatar, and the owner id picks the one wanted. Null
  // if no such copy has spawned.
  static InputAvatar* Avatar(const BenchPeer& peer, ClientId owner) {
    for (InputAvatar* a : peer.world->FindObjectsOfType<InputAvatar>()) {
      if (a->OwnerClientId() == owner) return a;
    }
    return nullptr;
  }

  BenchPeer host;
  std::vector<BenchPeer> clients;
};

void BM_NetInputStream(benchmark::State& state) {
  Session session(1);
  InputAvatar* mine = Session::Avatar(session.clients[0], session.clients[0].manager->LocalClientId());
  if (!mine) {
    state.SkipWithError("the client did not join");
    return;
  }
  mine->streaming = true;
  auto* transport = static_cast<EnetTransport*>(session.clients[0].manager->GetTransport());
  // Taken after joining, so the handshake traffic is left out of the rate.
  const std::uint64_t bytesBefore = transport->WireBytesSent();
  double seconds = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < 60; ++frame) session.Step(1.0f / 60.0f);  // one second of play at 60 fps
    // Counts simulated seconds, not clock time: the 60 steps run as fast as the machine allows,
    // yet the byte rate stays per second of play.
    seconds += 1.0;
  }
  state.counters["wire_bytes_per_second"] =
      benchmark::Counter(static_cast<double>(transport->WireBytesSent() - bytesBefore) / seconds);
  state.counters["calls_received"] = static_cast<double>(Session::Avatar(session.host, mine->OwnerClientId())->received);
}
BENCHMARK(BM_NetInputStream)->Unit(benchmark::kMillisecond);

void BM_NetBroadcast(benchmark::State& state) {
  constexpr int kClients = 7;
  constexpr int kCallsPerRound = 100;
  Session session(kClients);
  InputAvatar* source = Session::Avatar(session.host, kServerClientId);
  std::vector<InputAvatar*> receivers;
  // Each client's copy of the host's own avatar, where the effect handler runs when `source`
  // broadcasts.
  for (const auto& c : session.clients) receivers.push_back(Session::Avatar(c, kServerClientId));
  if (!source || std::find(receivers.begin(), receivers.end(), nullptr) != receivers.end()) {
    state.SkipWithError("the clients did not join");
    return;
  }
  // A running total, because `received` is not reset between rounds: after the third round each
  // client must have reached 300.
  int expected = 0;
  std::int64_t delivered = 0;
  for (auto _ : state) {
    {
      World::Scope scope(*session.host.world);
      for (int i = 0; i < kCallsPerRound; ++i) source->Broadcast();
    }
    expected += kCallsPerRound;
    auto done = [&] {
      for (InputAvatar* r : receivers) {
        if (r->received < expected) return false;
      }
      return true;
    };
    // A round ends when the slowest client has all its calls; the frame cap keeps a missing call
    // from hanging the benchmark.
    for (int frame = 0; frame < 10000 && !done(); ++frame) session.Step(1.0f / 60.0f);
    // 100 calls to 7 clients add 700 items per round, so the reported rate is of deliveries, not
    // of sends.
    delivered += kCallsPerRound * kClients;
  }
  state.SetItemsProcessed(delivered);
}
BENCHMARK(BM_NetBroadcast)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform
