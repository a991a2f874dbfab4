// One host frame with N fires burning on wooden sheds (sixteen sheds rooted at a corner, N / 16 fires
// around each middle) and a burnable avatar in reach of the first shed's fires: lives, ticks with
// their overlaps and nearby scans, and burn overlaps. Damage and spread draws are set so rare that
// the sheds stay as they are: plate passes are BM_DestructionHit's. Reports the mean and the longest
// frame over 30 s of play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "bench/bench_types.h"
#include "combat/fire_test_world.h"

namespace {

using platform::Vector3;

constexpr int kSheds = 16;
constexpr int kFrames = 1500;

void BM_FireHostFrame(benchmark::State& state) {
  RegisterBenchTypes();
  const int fires = static_cast<int>(state.range(0));
  FireTestWorld scene;
  scene.destruction->FireDamageRarity = 1 << 30;
  scene.destruction->FireSpreadRarity = 1 << 30;
  scene.destruction->FireLifeTimeMin = scene.destruction->FireLifeTimeMax = 1e6f;
  std::vector<Vector3> middles;
  for (int i = 0; i < kSheds; ++i) {
    platform::GameObject& shed = scene.Shed("Shed", {(i % 4) * 3.0f, 0, (i / 4) * 3.0f}, true);
    middles.push_back(FireTestWorld::Middle(shed));
  }
  auto& avatar = scene.AddTarget(middles.front() + Vector3(0.6f, 0, 0));
  platform::GameObject& body = *scene.World().Find("Target");
  body.GetComponent<Damagable>()->DamagedByFire = true;
  body.AddComponent<platform::NetworkObject>().Spawn();
  for (int i = 0; i < fires; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i / kSheds) / static_cast<float>(std::max(1, fires / kSheds));
    scene.MakeFire(middles[static_cast<std::size_t>(i % kSheds)] + Vector3(std::cos(angle), 0, std::sin(angle)) * 0.5f);
  }
  scene.Frames(5);
  double longest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.Frames(1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    longest = std::max(longest, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["fires"] = static_cast<double>(Fire::fireBalls.Get().size());
  state.counters["longest_ms"] = longest * 1e3;
  state.counters["burnt"] = avatar.Total();
}
BENCHMARK(BM_FireHostFrame)->Arg(16)->Arg(128)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
