// Networked building on a host with clients over the loopback transport: one Building-mode block on
// the host (copy, paint, registration and the broadcast to a client), and the replay of N built
// blocks to a peer that joins, from its request until it has built and registered every block.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_types.h"
#include "core/network_player.h"
#include "platform/net/peer_test_harness.h"
#include "world/building_test_peers.h"

namespace {

using Clock = std::chrono::steady_clock;
using Mode = GamemodeManager::Gamemode;
using platform::Vector3;

// A host in Building mode, with `clients` clients in.
struct BuildingSession {
  explicit BuildingSession(int clients) {
    RegisterBenchTypes();
    host = std::make_unique<BuildingPeer>("host", peers.HostTransport(), Mode::Building);
    peers.Add(*host->world);
    host->In([&] { return host->network->StartHost(); });
    for (int i = 0; i < clients; ++i) Connect(Add());
  }
  ~BuildingSession() {
    joiners.clear();
    host.reset();
  }
  BuildingPeer& Add() {
    auto& peer = joiners.emplace_back(std::make_unique<BuildingPeer>(
        "client" + std::to_string(joiners.size() + 1), peers.ClientTransport(host->received->Inner()), Mode::Building));
    peers.Add(*peer->world);
    return *peer;
  }
  static void Connect(BuildingPeer& peer) {
    peer.In([&] { return peer.network->StartClient(); });
  }
  void Leave(BuildingPeer& peer) {
    peers.Remove(*peer.world);
    std::erase_if(joiners, [&](const auto& p) { return p.get() == &peer; });
    peers.Settle(2);
  }
  // The i-th place of a grid 1 m apart.
  static Vector3 Place(int i) { return {static_cast<float>(i % 100), 0.5f, static_cast<float>(i / 100)}; }

  platform::PeerTestHarness peers{false};
  std::unique_ptr<BuildingPeer> host;
  std::vector<std::unique_ptr<BuildingPeer>> joiners;
};

void BM_BuildBlock(benchmark::State& state) {
  BuildingSession session(1);
  session.peers.PumpUntil([&] { return session.joiners[0]->building->IsSpawned(); });
  BuildingPeer& host = *session.host;
  int i = 0;
  for (auto _ : state) {
    host.In([&] {
      const auto start = Clock::now();
      host.building->Build(BuildingSession::Place(i++), {0, 90, 0});
      state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
      // Keeps the registry small: the cost of one block, not of a growing map.
      host.building->RemoveBlock(*host.building->mapBlocks.back().first);
      return 0;
    });
    if (i % 64 == 0) session.peers.StepAll();
  }
}
BENCHMARK(BM_BuildBlock)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LateJoinReplay(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  BuildingSession session(0);
  for (int i = 0; i < blocks; ++i) {
    session.host->In([&] {
      session.host->building->Build(BuildingSession::Place(i), {0, 0, 0});
      return 0;
    });
  }
  std::size_t messages = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    BuildingPeer& joiner = session.Add();
    const auto start = Clock::now();
    BuildingSession::Connect(joiner);
    const bool done = session.peers.PumpUntil([&] {
      return joiner.received->Count(NetworkPlayer::kForceTeleportCall) == 1 &&
             joiner.Blocks() == static_cast<std::size_t>(blocks);
    });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!done) state.SkipWithError("the joiner did not get every block");
    messages = static_cast<std::size_t>(joiner.received->Count(Building::kBuildOnClientCall));
    bytes = joiner.received->callBytes;
    session.Leave(joiner);
  }
  state.counters["messages"] = static_cast<double>(messages);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LateJoinReplay)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
