// The cost of one frame for many objects with one Update behaviour each.
#include <benchmark/benchmark.h>

#include "platform/base/log.h"
#include "platform/object/world.h"

namespace {

struct Spinner : platform::Behaviour {
  float angle = 0;
  void Update() override { angle += 1.0f; }
};

void BM_FrameUpdate(benchmark::State& state) {
  platform::Log::SetEcho(false);
  platform::World world("bench");
  for (int i = 0; i < state.range(0); ++i) world.CreateGameObject("o").AddComponent<Spinner>();
  world.Step(0.0f);  // runs every Start
  for (auto _ : state) world.Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
