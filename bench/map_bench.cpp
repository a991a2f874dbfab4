// The custom map file: serialising and writing a map of N blocks (atomically, as a save does),
// reading one back with the game's reader, and loading one on a host as a level start does (read,
// then every block built), with the navigation bake over the built map timed apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_types.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_world.h"
#include "platform/net/peer_test_harness.h"
#include "platform/store/test_folder.h"
#include "world/building_test_peers.h"
#include "world/map_save_file.h"

namespace {

// A map of `blocks` blocks at fractional positions, as players build them.
MapSaveFile BuiltMap(int blocks) {
  MapSaveFile file("Bench map");
  file.sceneid = 5;
  for (int i = 0; i < blocks; ++i) {
    MapBlockSave block;
    block.id = i % 7;
    block.materialId = i % 5;
    block.position = Vector3D(platform::Vector3(static_cast<float>(i % 40) * 0.37f, static_cast<float>(i / 400) * 0.5f,
                                                static_cast<float>(i / 40 % 10) * 1.13f));
    block.rotation = Vector3D(platform::Vector3(0, static_cast<float>(i % 4) * 90.0f, 0));
    block.scale = Vector3D(platform::Vector3(1, 1, 0.2f));
    file.blockSaves.push_back(block);
  }
  file.spawnPoints.emplace_back(platform::Vector3(2.5f, 1, -3.25f));
  return file;
}

void BM_MapSave(benchmark::State& state) {
  const MapSaveFile file = BuiltMap(static_cast<int>(state.range(0)));
  platform::TestFolder folder;
  const std::filesystem::path path = folder / "Bench map.lwk";
  for (auto _ : state) benchmark::DoNotOptimize(file.Write(path));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.Serialize().size()));
}
BENCHMARK(BM_MapSave)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_MapRead(benchmark::State& state) {
  const MapSaveFile file = BuiltMap(static_cast<int>(state.range(0)));
  platform::TestFolder folder;
  const std::filesystem::path path = folder / "Bench map.lwk";
  file.Write(path);
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(MapSaveFile::Read(path, "Bench map", error));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.Serialize().size()));
}
BENCHMARK(BM_MapRead)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A map of `blocks` structure blocks (block, floor, wall, pillar in turn) on a grid 2 m apart, as a
// player builds a large base.
MapSaveFile StructureMap(int blocks) {
  MapSaveFile file("Bench base");
  file.sceneid = 5;
  for (int i = 0; i < blocks; ++i) {
    const platform::Vector3 at(static_cast<float>(i % 50) * 2 - 50, 1 + static_cast<float>(i / 2500) * 2,
                               static_cast<float>(i / 50 % 50) * 2 - 50);
    file.blockSaves.emplace_back(i % 4, i % 5, at, platform::Vector3(0, static_cast<float>(i % 2) * 90, 0),
                                 platform::Vector3(0));
  }
  return file;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_MapLoad(benchmark::State& state) {
  RegisterBenchTypes();
  platform::TestFolder folder;
  const std::filesystem::path path = folder / "Bench base.lwk";
  StructureMap(static_cast<int>(state.range(0))).Write(path);
  platform::PeerTestHarness peers{false};
  BuildingPeer host("host", peers.HostTransport(), GamemodeManager::Gamemode::Building);
  peers.Add(*host.world);
  host.In([&] {
    host.world->CreateGameObject("Navmesh").AddComponent<platform::NavSurface>();
    return host.network->StartHost();
  });
  double bakeMs = 0;
  std::size_t built = 0;
  for (auto _ : state) {
    host.In([&] {
      std::string error;
      const std::optional<MapSaveFile> file = MapSaveFile::Read(path, "Bench base", error);
      if (file) host.menu->LoadMapSave(file->blockSaves);
      state.PauseTiming();
      built = host.building->mapBlocks.size();
      const auto bakeStart = std::chrono::steady_clock::now();
      host.menu->CreateNavmesh();
      host.world->GetSystem<platform::NavWorld>().Flush();
      bakeMs += MillisecondsSince(bakeStart);
      for (auto& [block, save] : host.building->mapBlocks) host.world->DestroyImmediate(*block);
      host.building->mapBlocks.clear();
      state.ResumeTiming();
      return 0;
    });
  }
  if (built != static_cast<std::size_t>(state.range(0))) state.SkipWithError("not every block was built");
  state.counters["navmesh_bake_ms"] = benchmark::Counter(bakeMs / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MapLoad)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
