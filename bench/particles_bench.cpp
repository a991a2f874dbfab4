// The cost of simulating particles on the CPU, per frame, by how many are alive.
#include <benchmark/benchmark.h>

#include "platform/fx/particle_system.h"
#include "platform/object/world.h"

namespace {

using namespace platform;

void BM_ParticleStep(benchmark::State& state) {
  World world("bench");
  World::Scope scope(world);
  ParticleSystem& s = world.CreateGameObject("Smoke").AddComponent<ParticleSystem>();
  s.maxParticles = static_cast<int>(state.range(0));
  s.startLifetime = {1000, 1000};
  s.gravityModifier = 0.5f;
  s.rateOverTime = 0;
  s.Emit(s.maxParticles);
  for (auto _ : state) s.Simulate(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * s.ParticleCount());
}
BENCHMARK(BM_ParticleStep)->Arg(1000)->Arg(10000);

}  // namespace
