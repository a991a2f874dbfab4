// N cars from the car template driven on flat ground: one frame and one physics step each, the
// wheels' suspension, grip and models included. Each car is driven as its driver's device drives it,
// at full pedal up to the speed limit, and steers a circle of its own, so however many steps a run
// takes the cars stay on the ground at the speed players drive them and never meet.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_types.h"
#include "combat/vehicle.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/time/clock.h"

namespace {

// Apart by more than the circle a car steering 20 degrees drives.
constexpr float kSpacing = 20;
constexpr float kSteer = 20;

// The driver's wheel rule: torque while below the speed limit, the front wheels steered.
void Drive(Vehicle& car) {
  for (VehicleWheel& wheel : car.wheels) {
    if (wheel.DriveWheel) {
      wheel.collider->motorTorque = car.speed < car.MaxSpeed ? car.Torque : 0;
    } else {
      wheel.collider->steerAngle = kSteer;
    }
  }
}

void BM_VehicleStep(benchmark::State& state) {
  RegisterBenchTypes();
  const int count = static_cast<int>(state.range(0));
  platform::World world{"vehicles"};
  platform::World::Scope scope(world);
  platform::GameObject& ground = world.CreateGameObject("Ground");
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<platform::BoxCollider>().size = {2000, 1, 2000};
  std::vector<Vehicle*> cars;
  for (int i = 0; i < count; ++i) {
    platform::GameObject* car = platform::Content::Instantiate(world, "Vehicles/Car");
    car->transform().SetPosition({static_cast<float>(i % 8) * kSpacing, 0.8f, static_cast<float>(i / 8) * kSpacing});
    cars.push_back(car->GetComponent<Vehicle>());
  }
  const auto step = [&] {
    for (Vehicle* car : cars) Drive(*car);
    world.Step(platform::Clock::kFixedDeltaTime);
  };
  for (int i = 0; i < 150; ++i) step();  // up to speed on the circle
  for (auto _ : state) step();
  float fastest = 0;
  for (Vehicle* car : cars) fastest = std::max(fastest, car->speed);
  state.counters["cars"] = count;
  state.counters["speed2"] = fastest;
}
BENCHMARK(BM_VehicleStep)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
