// Online play's costs: the wire bytes of structure damage points from a client through the host to
// two other clients over ENet on loopback, for one shot of the M1911, one of the Shotgun and one
// rocket explosion (the values from the weapon table and the rocket's template); and the time from
// a host's lobby creation to a client's approval through the lobby service's relay.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_types.h"
#include "core/networking.h"
#include "frontend/main_menu.h"
#include "frontend/menu_test_world.h"
#include "frontend/relay_manager.h"
#include "platform/net/enet_transport.h"
#include "platform/net/network_manager.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/online/online_services.h"
#include "platform/net/relay_transport.h"
#include "platform/physics/raycast_hit.h"
#include "platform/store/test_folder.h"
#include "services/lobby/lobby_server.h"
#include "services/lobby/manual_clock.h"
#include "services/lobby/test_api.h"
#include "world/building_test_peers.h"
#include "world/destruction_manager.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::World;

constexpr int kShotgunPellets = 8;
constexpr int kBlastPoints = 6;

nlohmann::json ReadContent(const std::string& path) {
  std::ifstream in(platform::Content::Root() / path);
  return nlohmann::json::parse(in, nullptr, false);
}

// One shot's or blast's damage points as the game sends them.
struct Volley {
  float voxel = 0;
  float radius = 0;
  int points = 1;
};

// A weapon row of the local player's weapon table, by name.
Volley WeaponVolley(const std::string& name, int points) {
  Volley volley;
  volley.points = points;
  std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& j) {
    if (j.is_object() && j.value("name", std::string()) == name && j.contains("DestructionRadius")) {
      volley.voxel = j.value("DestructionVoxelSize", WeaponData().DestructionVoxelSize);
      volley.radius = j.value("DestructionRadius", WeaponData().DestructionRadius);
    }
    if (j.is_structured()) {
      for (const nlohmann::json& child : j) find(child);
    }
  };
  find(ReadContent("templates/Player/LocalPlayer.json"));
  return volley;
}

// A rocket's blast: its voxel size and half its explosion radius, as the blast sends them.
Volley RocketVolley() {
  Volley volley{0.2f, 2.5f, kBlastPoints};
  for (const nlohmann::json& component : ReadContent("templates/Projectiles/Rocket.json")["components"]) {
    if (component.value("type", std::string()) != "Rocket") continue;
    const nlohmann::json fields = component.value("fields", nlohmann::json::object());
    volley.voxel = fields.value("VoxelSize", volley.voxel);
    volley.radius = fields.value("ExplosionRadius", volley.radius * 2) / 2;
  }
  return volley;
}

// A peer with the destruction manager and a session over ENet.
struct DamagePeer {
  DamagePeer(const std::string& name, std::unique_ptr<platform::Transport> transport)
      : world(std::make_unique<World>(name)) {
    World::Scope scope(*world);
    Networking::RunningSingleplayer = false;
    world->BeginScene("OnlineBench", 1);
    destruction = platform::Content::Instantiate(*world, "World/DestructionManager")->GetComponent<DestructionManager>();
    platform::GameObject& holder = world->CreateGameObject("NetworkManager");
    network = &holder.AddComponent<platform::NetworkManager>();
    network->PlayerTemplate = "Network/Player";
    network->ConnectionApproval = true;
    for (char c : name) network->ConnectionData.insert(network->ConnectionData.end(), {std::uint8_t(c), 0});
    auto recording = std::make_unique<CallRecordingTransport>(std::move(transport));
    received = recording.get();
    network->SetTransport(std::move(recording));
    world->DontDestroyOnLoad(holder);
    platform::Content::Instantiate(*world, "Network/Networking");
  }
  const platform::EnetTransport& Enet() const { return *static_cast<const platform::EnetTransport*>(received->Inner()); }
  std::uint64_t Sent() const { return Enet().WireBytesSent(); }
  int Echoes() const { return received->Count(DestructionManager::kSendDamageToClientsCall); }

  std::unique_ptr<World> world;
  DestructionManager* destruction = nullptr;
  platform::NetworkManager* network = nullptr;
  CallRecordingTransport* received = nullptr;
};

struct DamageSession {
  DamageSession() {
    RegisterBenchTypes();
    host = std::make_unique<DamagePeer>("host", std::make_unique<platform::EnetTransport>("127.0.0.1", 0));
    In(*host, [&] { host->network->StartHost(); });
    const std::uint16_t port = host->Enet().Port();
    for (const char* name : {"shooter", "watcher"}) {
      clients.push_back(std::make_unique<DamagePeer>(name, std::make_unique<platform::EnetTransport>("127.0.0.1", port)));
      In(*clients.back(), [&] { clients.back()->network->StartClient(); });
    }
    StepUntil([&] {
      for (auto& client : clients) {
        if (!client->network->IsConnectedClient() || !client->destruction->IsSpawned()) return false;
      }
      return true;
    });
  }
  ~DamageSession() {
    clients.clear();
    host.reset();
  }
  static void In(DamagePeer& peer, const std::function<void()>& work) {
    World::Scope scope(*peer.world);
    work();
  }
  void Step() {
    for (DamagePeer* peer : All()) peer->world->Step(0.02f);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < deadline) Step();
    return done();
  }
  std::vector<DamagePeer*> All() const { return {host.get(), clients[0].get(), clients[1].get()}; }
  std::uint64_t Sent() const { return host->Sent() + clients[0]->Sent() + clients[1]->Sent(); }
  // The framework's own bytes of the calls that arrived, without ENet's headers and acknowledgements.
  std::size_t CallBytes() const {
    return host->received->callBytes + clients[0]->received->callBytes + clients[1]->received->callBytes;
  }

  std::unique_ptr<DamagePeer> host;
  std::vector<std::unique_ptr<DamagePeer>> clients;
};

// A host's and a client's menu, stepped side by side in real time.
struct MenuSession {
  MenuSession() : host(false), client(false) {
    In(host, [] { MainMenu::PlayerName = "Host"; });
    In(client, [] { MainMenu::PlayerName = "Player"; });
  }
  static void In(MenuTestWorld& menu, const std::function<void()>& work) {
    World::Scope scope(menu.World());
    work();
  }
  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < deadline) {
      host.Frames(1);
      client.Frames(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  static bool IsSignedIn(MenuTestWorld& menu) { return menu.World().GetSystem<platform::OnlineServices>().Auth().IsSignedIn(); }
  bool SignedIn() {
    return StepUntil([&] { return IsSignedIn(host) && IsSignedIn(client); });
  }
  // The lobby room's create step and a join by code; true once the host approved the client.
  bool CreateAndJoin() {
    World::Scope hostScope(host.World());
    platform::AsyncOp<bool> created =
        RelayManager::instance.Get()->CreateLobby("Bench game", "Host", "Outpost", "Demolition", false);
    if (!StepUntil([&] { return created.IsDone(); }) || !created.Take()) return false;
    platform::NetworkManager& hosting = *MainMenu::networkManager.Get();
    hosting.ConnectionData = RelayManager::NicknamePayload();
    if (!hosting.StartHost()) return false;
    const auto* relay = static_cast<const platform::RelayTransport*>(hosting.GetTransport());
    if (!StepUntil([&] { return relay->Bound(); })) return false;
    const std::string code = RelayManager::instance.Get()->LobbyIn.lobbyCode;
    World::Scope clientScope(client.World());
    platform::AsyncOp<bool> joined = RelayManager::instance.Get()->JoinLobby(code, true);
    if (!StepUntil([&] { return joined.IsDone(); }) || !joined.Take()) return false;
    platform::NetworkManager& joining = *MainMenu::networkManager.Get();
    return StepUntil([&] { return joining.IsConnectedClient(); });
  }

  MenuTestWorld host;
  MenuTestWorld client;
};

// Bytes on the wire (ENet's headers and acknowledgements included) per damage point per leg, and the
// framework's own bytes of the calls alone: one leg from the shooter to the host and one from the
// host to each client, the shooter included.
void BM_DamageMessages(benchmark::State& state, Volley volley) {
  DamageSession session;
  DamagePeer& shooter = *session.clients[0];
  if (!shooter.destruction->IsSpawned()) return state.SkipWithError("the clients did not connect");
  int shots = 0;
  std::uint64_t bytes = 0;
  std::size_t callBytes = 0;
  for (auto _ : state) {
    for (int settle = 0; settle < 20; ++settle) session.Step();
    const std::uint64_t before = session.Sent();
    const std::size_t callsBefore = session.CallBytes();
    const int echoed = session.clients[1]->Echoes() + volley.points;
    DamageSession::In(shooter, [&] {
      std::vector<platform::RaycastHit> points(static_cast<std::size_t>(volley.points));
      for (int i = 0; i < volley.points; ++i) points[static_cast<std::size_t>(i)].point = {50.0f + i, 1, 50};
      const platform::RaycastHit first = points.front();
      shooter.destruction->DoDamage(first, volley.voxel, volley.radius, std::move(points), false, false);
    });
    if (!session.StepUntil([&] { return session.clients[1]->Echoes() >= echoed; })) {
      return state.SkipWithError("the echo did not arrive");
    }
    for (int settle = 0; settle < 10; ++settle) session.Step();
    bytes += session.Sent() - before;
    callBytes += session.CallBytes() - callsBefore;
    ++shots;
  }
  const double legs = 3.0 * volley.points * shots;
  state.counters["bytes_per_point"] = static_cast<double>(bytes) / legs;
  state.counters["call_bytes_per_point"] = static_cast<double>(callBytes) / legs;
  state.counters["points"] = volley.points;
}
BENCHMARK_CAPTURE(BM_DamageMessages, M1911, WeaponVolley("M1911", 1))->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DamageMessages, Shotgun, WeaponVolley("Shotgun", kShotgunPellets))
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DamageMessages, RocketBlast, RocketVolley())->Iterations(20)->Unit(benchmark::kMillisecond);

// Two menus, signed in to a service of their own; the host's create and start, then the client's
// join by code once the host is bound at the relay, until the host has let the client in.
void BM_LobbyCreateJoin(benchmark::State& state) {
  RegisterBenchTypes();
  services::lobby::ManualClock clock;
  services::lobby::LobbyServer server(services::lobby::LoopbackTestConfig(), clock);
  if (!server.Start()) return state.SkipWithError("the lobby service did not start");
  platform::ScopedEnv address("RUBBLE_LOBBY_URL", "http://127.0.0.1:" + std::to_string(server.HttpPort()));
  for (auto _ : state) {
    MenuSession session;
    if (!session.SignedIn()) return state.SkipWithError("the menus did not sign in");
    const auto start = Clock::now();
    if (!session.CreateAndJoin()) return state.SkipWithError("the client was not let in");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  server.Stop();
}
BENCHMARK(BM_LobbyCreateJoin)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
