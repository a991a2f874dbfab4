// The cost of starting a match from the menu: a built-in level loaded for a single-player game up to
// its first frame with its navigation mesh baked (the bake alone is also timed, as a counter), and the
// map list opened over a maps folder of large custom maps; and the server browser's list filled.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/bench_types.h"
#include "frontend/menu_test_world.h"
#include "frontend/server_browser.h"
#include "frontend/server_lobby_ui.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_world.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_LevelLoad(benchmark::State& state) {
  RegisterBenchTypes();
  const auto entry = static_cast<std::size_t>(state.range(0));
  double bakeMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MenuTestWorld menu;
    const Map map = menu.Screen().Maps.at(entry);
    menu.Screen().OnMapSelected(map);
    menu.Screen().OnPlayButtonPressed();
    menu.Seconds(0.98f);
    state.ResumeTiming();
    while (menu.World().ActiveScene().name != map.MapName) menu.Frames(1);
    menu.Frames(1);
    menu.World().GetSystem<platform::NavWorld>().Flush();
    state.PauseTiming();
    platform::NavSurface* surface = menu.World().Find("Navmesh")->GetComponent<platform::NavSurface>();
    const auto bakeStart = std::chrono::steady_clock::now();
    surface->Build();
    menu.World().GetSystem<platform::NavWorld>().Flush();
    bakeMs += MillisecondsSince(bakeStart);
    state.ResumeTiming();
  }
  state.counters["navmesh_bake_ms"] = benchmark::Counter(bakeMs / static_cast<double>(state.iterations()));
  state.SetLabel(ServerLobbyUi::NameFromIndex(static_cast<int>(entry) + 1));
}
BENCHMARK(BM_LevelLoad)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(2);

// A custom map of `blocks` blocks, as the building code saves one.
std::string LargeMap(int blocks) {
  MapSaveFile file("large");
  file.sceneid = 5;
  for (int i = 0; i < blocks; ++i) {
    MapBlockSave block;
    block.id = i % 7;
    block.materialId = i % 5;
    const float x = static_cast<float>(i % 40), y = static_cast<float>(i / 400), z = static_cast<float>(i / 40 % 10);
    block.position = Vector3D(platform::Vector3(x, y, z));
    block.rotation = Vector3D(platform::Vector3(0, 90, 0));
    block.scale = Vector3D(platform::Vector3(1, 1, 0.2f));
    file.blockSaves.push_back(block);
  }
  file.SupportsSiege = true;
  return file.Serialize();
}

void BM_MapListOpen(benchmark::State& state) {
  RegisterBenchTypes();
  MenuTestWorld menu;
  const std::string text = LargeMap(2000);
  for (int i = 0; i < state.range(0); ++i) menu.WriteMap("map" + std::to_string(i) + ".lwk", text);
  for (auto _ : state) {
    menu.Menu().OpenMapSelectionScreen(GamemodeManager::Gamemode::Demolition, true, false);
    state.PauseTiming();
    menu.Frames(1);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MapListOpen)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The server browser's list from a query's answer of N lobbies to the laid-out rows, ordered and
// filtered again after each row.
void BM_BrowserRefresh(benchmark::State& state) {
  RegisterBenchTypes();
  MenuTestWorld menu;
  ServerBrowser& browser = *ServerBrowser::instance.Get();
  browser.transform().GetChild(0)->gameObject().SetActive(true);
  std::vector<platform::LobbyRecord> lobbies;
  for (int i = 0; i < state.range(0); ++i) {
    platform::LobbyRecord lobby;
    lobby.id = "lobby" + std::to_string(i);
    lobby.name = "Game " + std::to_string((i * 37) % 101);
    lobby.isLocked = i % 5 == 0;
    lobby.players.resize(static_cast<std::size_t>(1 + i % 8));
    lobby.data = {{"owner", {"Player " + std::to_string(i)}}, {"map", {"Meadow"}}, {"gamemode", {"Demolition"}},
                  {"version", {"1.0"}}, {"platform", {"2"}}};
    lobbies.push_back(std::move(lobby));
  }
  const platform::ServiceResult<std::vector<platform::LobbyRecord>> answer(lobbies);
  for (auto _ : state) {
    browser.ListLobbies(answer);
    state.PauseTiming();
    for (platform::Transform* row : browser.ServerListParent->Children()) platform::Destroy(row->gameObject());
    browser.Servers.clear();
    menu.Frames(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BrowserRefresh)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
