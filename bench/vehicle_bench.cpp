// N cars from the car template rolling on flat ground with their motors on: one frame and one
// physics step each, the wheels' suspension, grip and models included.
#include <benchmark/benchmark.h>

#include "bench/bench_types.h"
#include "combat/vehicle.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/time/clock.h"

namespace {

void BM_VehicleStep(benchmark::State& state) {
  RegisterBenchTypes();
  const int cars = static_cast<int>(state.range(0));
  platform::World world{"vehicles"};
  platform::World::Scope scope(world);
  platform::GameObject& ground = world.CreateGameObject("Ground");
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<platform::BoxCollider>().size = {2000, 1, 2000};
  for (int i = 0; i < cars; ++i) {
    platform::GameObject* car = platform::Content::Instantiate(world, "Vehicles/Car");
    car->transform().SetPosition({static_cast<float>(i % 8) * 4, 0.8f, static_cast<float>(i / 8) * 7});
    for (VehicleWheel& wheel : car->GetComponent<Vehicle>()->wheels) wheel.collider->motorTorque = 300;
  }
  world.StepSeconds(1, platform::Clock::kFixedDeltaTime);
  for (auto _ : state) world.Step(platform::Clock::kFixedDeltaTime);
  state.counters["cars"] = cars;
}
BENCHMARK(BM_VehicleStep)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
