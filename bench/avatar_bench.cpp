// The avatars of a full lobby over the loopback transport: every client reports its movement and
// pitch each physics step, the host writes them into the avatars' replicated values, and the
// network transforms carry every avatar's pose. Measured: the host's time per physics step, and the
// bytes the host sends each client per second ("client_rx_Bps").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_types.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "platform/base/log.h"
#include "platform/net/loopback_transport.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/world.h"

namespace {

constexpr float kStep = 0.02f;

// One process of the lobby as a world of its own. The scope opened in the constructor ends with
// it, so callers open the world's scope again before they use the manager.
struct AvatarPeer {
  AvatarPeer(const std::string& name, platform::LoopbackNetwork& network) : world(std::make_unique<platform::World>(name)) {
    platform::World::Scope scope(*world);
    Networking::RunningSingleplayer = false;
    manager = &world->CreateGameObject("NetworkManager").AddComponent<platform::NetworkManager>();
    manager->PlayerTemplate = "Network/Player";
    // The first byte is the last character of the name, 'h' for the host and '0' to '6' for up to
    // seven clients, so it differs for each peer.
    manager->ConnectionData = {static_cast<std::uint8_t>(name.back()), 0};
    // The manager takes ownership just below; this plain pointer is kept only to read the byte
    // count later.
    transport = new platform::LoopbackTransport(network, "host");
    manager->SetTransport(std::unique_ptr<platform::Transport>(transport));
  }
  // Null until this peer has its avatar, so the first frames of a client report nothing.
  NetworkPlayer* Own() {
    platform::World::Scope scope(*world);
    platform::NetworkObject* own = manager->LocalPlayerObject();
    return own ? own->GetComponent<NetworkPlayer>() : nullptr;
  }
  std::unique_ptr<platform::World> world;
  platform::NetworkManager* manager = nullptr;
  platform::LoopbackTransport* transport = nullptr;
};

void BM_AvatarReports(benchmark::State& state) {
  RegisterBenchTypes();
  const int clientCount = static_cast<int>(state.range(0));
  // Declared before the peers, so it outlives the transports that refer to it.
  platform::LoopbackNetwork network;
  AvatarPeer host("host-h", network);
  {
    platform::World::Scope scope(*host.world);
    host.manager->StartHost();
  }
  std::vector<std::unique_ptr<AvatarPeer>> clients;
  for (int i = 0; i < clientCount; ++i) {
    clients.push_back(std::make_unique<AvatarPeer>("client-" + std::to_string(i), network));
    platform::World::Scope scope(*clients.back()->world);
    clients.back()->manager->StartClient();
  }
  auto stepClients = [&](int frame) {
    for (std::size_t i = 0; i < clients.size(); ++i) {
      AvatarPeer& client = *clients[i];
      platform::World::Scope scope(*client.world);
      if (NetworkPlayer* own = client.Own(); own && own->IsSpawned()) {
        // Clients are a second apart on the same circle: at frame 100, client 2 has t = 100 * 0.02
        // + 2 = 4, which gives a pitch of 160 degrees.
        const float t = static_cast<float>(frame) * kStep + static_cast<float>(i);
        own->transform().SetPosition({std::sin(t) * 5, 1, std::cos(t) * 5});
        own->WriteVelocity_ServerRpc({std::sin(t) * 3, 0, std::cos(t) * 3});
        own->WriteSpineRotation_ServerRpc(std::fmod(t * 40, 360.0f));
      }
      client.world->Step(kStep);
    }
  };
  // Two simulated seconds for connecting and spawning, kept out of both the time and the byte
  // count.
  for (int frame = 0; frame < 100; ++frame) {
    stepClients(frame);
    platform::World::Scope scope(*host.world);
    host.world->Step(kStep);
  }
  const std::size_t bytesBefore = host.transport->BytesSent();
  double hostSeconds = 0;
  int frame = 100;
  for (auto _ : state) {
    // Clients step before the clock starts, so their work is not charged to the host.
    stepClients(frame++);
    platform::World::Scope scope(*host.world);
    const auto start = std::chrono::steady_clock::now();
    host.world->Step(kStep);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    hostSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double simulated = static_cast<double>(state.iterations()) * kStep;
  state.counters["host_ms_per_step"] = hostSeconds * 1000 / static_cast<double>(state.iterations());
  // Per client and per simulated second, not real time: 60000 bytes over 500 steps (10 s) to 3
  // clients give 2000.
  state.counters["client_rx_Bps"] =
      static_cast<double>(host.transport->BytesSent() - bytesBefore) / clientCount / simulated;
}

// Manual time makes the benchmark use the seconds set in the loop, which cover the host's step
// alone.
BENCHMARK(BM_AvatarReports)->Arg(1)->Arg(3)->Arg(7)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
