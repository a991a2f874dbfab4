// Costs of the navigation mesh: one tile rebuilt from geometry or from the cache, a whole level,
// and agents re-targeting every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_config.h"
#include "platform/nav/nav_link.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_test_source.h"
#include "platform/nav/nav_world.h"
#include "platform/object/world.h"

namespace platform {
namespace {

using nav_config::kTileSize;

// Everything one benchmark needs. Member order matters: `scope` and `nav` need `world` built
// first, and the destructor body unregisters `source` while it and `nav` still exist.
struct NavScene {
  NavScene() { nav.AddSource(source); }
  ~NavScene() { nav.RemoveSource(source); }

  // Limits collection to the owner's children, so the floor and the wall get separate surfaces and
  // the wall can be rebuilt alone.
  NavSurface& Surface(GameObject& owner) {
    NavSurface& surface = owner.AddComponent<NavSurface>();
    surface.CollectObjects = NavCollectObjects::Children;
    return surface;
  }

  World world{"bench"};
  World::Scope scope{world};
  NavWorld& nav = world.GetSystem<NavWorld>();
  NavTestSource source;
};

enum class TileChange { Geometry, Cache };

void BM_NavTileRebuild(benchmark::State& state, TileChange change) {
  NavScene scene;
  GameObject& level = scene.world.CreateGameObject("level");
  GameObject& structure = scene.world.CreateGameObject("structure");
  // Centres the scene in one tile: the floor spans 0 to kTileSize on x and z, and its top lies at
  // y = 0 (centre -0.5, height 1).
  const Vector3 middle{kTileSize / 2, 0, kTileSize / 2};
  scene.source.AddBox(middle - Vector3(0, 0.5f, 0), {kTileSize, 1, kTileSize}, Identity(), &level.transform());
  // Has to stay the second box added, because the timed loop replaces it as `pieces[1]`.
  scene.source.AddBox(middle + Vector3(0, 2, 0), {4, 4, 0.5f}, Identity(), &structure.transform());
  scene.Surface(level).Build();
  NavSurface& wall = scene.Surface(structure);
  wall.Build();

  GameObject& carver = scene.world.CreateGameObject("obstacle");
  carver.transform().SetPosition(middle + Vector3(-2.5f, 0, 2));
  carver.AddComponent<NavObstacle>().Size = {1, 2, 1};
  std::vector<NavLink*> links;
  for (int i = 0; i < 5; ++i) {
    GameObject& o = scene.world.CreateGameObject("link");
    o.transform().SetPosition(middle + Vector3(-2 + i, 0, 0));
    links.push_back(&o.AddComponent<NavLink>());
  }
  scene.nav.Flush();

  float offset = 0.25f;
  for (auto _ : state) {
    // Flips between -0.25 and 0.25, so each pass differs from the one before and leaves something
    // to rebuild.
    offset = -offset;
    if (change == TileChange::Geometry) {
      scene.source.pieces[1] = NavTestSource().AddBox(middle + Vector3(offset, 2, 0), {4, 4, 0.5f}, Identity(),
                                                      &structure.transform());
      wall.Build();
    } else {
      carver.transform().SetPosition(middle + Vector3(-2.5f + offset, 0, 2));
      for (NavLink* link : links) {
        link->Width = 1 + offset;
        link->UpdateLink();
      }
    }
    scene.nav.Flush();
  }
  // Looks at the last flush only. With more than one tile baked, the time would no longer be the
  // cost of a single tile.
  if (change == TileChange::Geometry && scene.nav.LastBakedTiles().size() != 1) {
    state.SkipWithError("the wall should touch one tile");
  }
}
BENCHMARK_CAPTURE(BM_NavTileRebuild, Geometry, TileChange::Geometry)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NavTileRebuild, Cache, TileChange::Cache)->Unit(benchmark::kMillisecond);

// A 64 x 64 m floor, twenty walls and a two-storey block.
void AddLevel(NavScene& scene) {
  scene.source.AddBox({0, -0.5f, 0}, {64, 1, 64});
  for (int i = 0; i < 20; ++i) {
    const float angle = static_cast<float>(i) * 37.0f;
    // Scatters the walls repeatably without a random generator: i = 5 gives x = 55 mod 52 - 26 =
    // -23 and z = 85 mod 52 - 26 = 7. Centres stay within -26 to 25, inside the floor's edge at
    // 32.
    const Vector3 at{std::fmod(i * 11.0f, 52.0f) - 26, 1.5f, std::fmod(i * 17.0f, 52.0f) - 26};
    scene.source.AddBox(at, {6, 3, 0.4f}, Euler(0, angle, 0));
  }
  for (float x : {-4.0f, 4.0f}) {
    for (float z : {-4.0f, 4.0f}) scene.source.AddBox({x + 20, 3, z + 20}, {0.6f, 6, 0.6f});
  }
  scene.source.AddBox({20, 3.1f, 20}, {9, 0.2f, 9});
  scene.source.AddBox({20, 6.1f, 20}, {9, 0.2f, 9});
}

void BM_NavLevelBuild(benchmark::State& state) {
  NavScene scene;
  AddLevel(scene);
  GameObject& root = scene.world.CreateGameObject("Navmesh");
  NavSurface& surface = root.AddComponent<NavSurface>();
  std::size_t tiles = 0;
  for (auto _ : state) {
    surface.Build();
    scene.nav.Flush();
    tiles = scene.nav.LastBakedTiles().size();
    // Takes the surface out and flushes that change off the clock, so the next timed pass is a
    // full build again.
    state.PauseTiming();
    surface.SetEnabled(false);
    scene.nav.Flush();
    surface.SetEnabled(true);
    state.ResumeTiming();
  }
  state.counters["tiles"] = static_cast<double>(tiles);
  // Inverting the rate gives seconds per tile: 100 tiles in a 50 ms pass would show as 0.0005.
  state.counters["per_tile"] = benchmark::Counter(static_cast<double>(tiles),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_NavLevelBuild)->Unit(benchmark::kMillisecond);

void BM_NavAgents(benchmark::State& state) {
  NavScene scene;
  AddLevel(scene);
  GameObject& root = scene.world.CreateGameObject("Navmesh");
  root.AddComponent<NavSurface>().Build();
  scene.nav.Flush();
  std::vector<NavAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject& o = scene.world.CreateGameObject("agent");
    // Twenty agents stand in a row from x = -28 to 19.5; index 24 would already be on the floor's
    // edge at x = 32.
    o.transform().SetPosition({-28 + i * 2.5f, 0, -30});
    agents.push_back(&o.AddComponent<NavAgent>());
  }
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (std::size_t i = 0; i < agents.size(); ++i) {
      // Each agent runs 13 frames (0.65 rad) ahead of the previous one, so targets differ between
      // agents and shift every frame, within 25 m of the centre on each axis.
      const float t = static_cast<float>(frame + static_cast<int>(i) * 13) * 0.05f;
      agents[i]->SetDestination({25 * std::sin(t), 0, 25 * std::cos(t * 0.7f)});
    }
    scene.world.Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_NavAgents)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform
