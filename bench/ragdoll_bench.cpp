// Dead bodies left lying on a level, as "Never" leaves them through a long Siege: the cost of a physics
// step with N operator bodies at rest on the ground, against the same level without them.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_types.h"
#include "core/settings_manager.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

void BM_RagdollBodies(benchmark::State& state) {
  RegisterBenchTypes();
  const auto bodies = static_cast<int>(state.range(0));
  auto world = std::make_unique<platform::World>("bodies");
  platform::World::Scope scope(*world);
  world->BeginScene("Bench", 1);
  SettingsManager::BodyDespawnTime = 0;
  platform::GameObject& floor = world->CreateGameObject("Floor");
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<platform::BoxCollider>().size = {200, 1, 200};
  for (int i = 0; i < bodies; ++i) {
    const platform::Vector3 at{static_cast<float>(i % 20) * 4 - 40, 0, static_cast<float>(i / 20) * 4 - 30};
    if (platform::GameObject* body = platform::Content::Instantiate(*world, "Ai/SiegeOperatorRagdoll")) {
      body->transform().SetPosition(at);
    }
  }
  // The bodies fall and come to rest, as they would in the seconds after the fight.
  world->StepSeconds(15, 0.02f);
  auto& physics = world->GetSystem<platform::PhysicsWorld>();
  for (auto _ : state) physics.PhysicsStep(0.02f);
  state.counters["bodies"] = bodies;
  const auto rigidbodies = world->FindObjectsOfType<platform::Rigidbody>();
  state.counters["rigidbodies"] = static_cast<double>(rigidbodies.size());
  int asleep = 0;
  for (const platform::Rigidbody* body : rigidbodies) asleep += body->IsSleeping() ? 1 : 0;
  state.counters["asleep"] = asleep;
}
BENCHMARK(BM_RagdollBodies)->Arg(0)->Arg(20)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
