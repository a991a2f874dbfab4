// The custom map file: serialising and writing a map of N blocks (atomically, as a save does), and
// reading one back with the game's reader.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/store/test_folder.h"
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

}  // namespace
