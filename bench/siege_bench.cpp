// The Siege spawner's unit of work: one operator from its template, warped onto the navigation mesh,
// spawned for three in-memory clients and given its weapon.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_types.h"
#include "core/networking.h"
#include "modes/ai_base.h"
#include "modes/siege_manager.h"
#include "platform/nav/nav_surface.h"
#include "platform/net/network_manager.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"

namespace {

// Runs a host and its clients in one process, each peer with a world and network manager of its
// own, over transports handed out by one harness. The host is started and its level built first,
// since the clients' transports are made from the host's, and the peers settle before the loop.
// Each iteration then times the spawn call alone: stepping the peers and removing the operator
// happen with the timer paused.
struct SiegePeer {
  SiegePeer(const std::string& name, std::unique_ptr<platform::Transport> transport)
      : world(std::make_unique<platform::World>(name)) {
    platform::World::Scope scope(*world);
    Networking::RunningSingleplayer = false;
    manager = &world->CreateGameObject("NetworkManager").AddComponent<platform::NetworkManager>();
    manager->SetTransport(std::move(transport));
  }
  std::unique_ptr<platform::World> world;
  platform::NetworkManager* manager = nullptr;
};

void BM_OperatorSpawn(benchmark::State& state) {
  RegisterBenchTypes();
  platform::PeerTestHarness peers(false);
  SiegePeer host("host", peers.HostTransport());
  peers.Add(*host.world);
  std::vector<std::unique_ptr<SiegePeer>> clients;
  SiegeManager* siege = nullptr;
  {
    platform::World::Scope scope(*host.world);
    host.manager->StartHost();
    host.world->BeginScene("Bench", 1);
    platform::GameObject& floor = host.world->CreateGameObject("Floor");
    // The box is 1 high, so placing it at -0.5 puts its top at y = 0.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<platform::BoxCollider>().size = {60, 1, 60};
    host.world->CreateGameObject("Navmesh").AddComponent<platform::NavSurface>().Build();
    // No world is passed here, nor to SpawnOperator in the loop, so both calls are made inside a
    // scope on the host's world.
    siege = platform::Content::Instantiate("Modes/GameMode")->GetComponent<SiegeManager>();
    platform::GameObject& area = host.world->CreateGameObject("OperatorSpawnpoint");
    area.SetTag("OperatorSpawnpoint");
    area.AddComponent<platform::SphereCollider>().radius = 3;
    siege->OperatorSpawns.emplace_back(area.GetComponent<platform::SphereCollider>());
  }
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<SiegePeer>("client", peers.ClientTransport(host.manager->GetTransport())));
    peers.Add(*clients.back()->world);
    platform::World::Scope scope(*clients.back()->world);
    clients.back()->manager->StartClient();
  }
  peers.Settle();
  const SiegeWave entry{1, {"Rifle"}};
  for (auto _ : state) {
    {
      platform::World::Scope scope(*host.world);
      siege->SpawnOperator(entry);
    }
    state.PauseTiming();
    // Steps the peers while the operator still exists, leaving that work out of the measured time.
    peers.StepAll();
    {
      platform::World::Scope scope(*host.world);
      for (const auto& op : siege->Operators) {
        // An entry can be empty, hence the check. Destroying has to come before the clear, which
        // drops the list's references to the operators.
        if (op) host.world->Destroy(*op);
      }
      siege->Operators.clear();
    }
    // Another untimed step after the removal, so the next spawn does not start with this one's
    // cleanup pending.
    peers.StepAll();
    state.ResumeTiming();
  }
  state.counters["clients"] = static_cast<double>(clients.size());
}
BENCHMARK(BM_OperatorSpawn)->Unit(benchmark::kMicrosecond);

}  // namespace
