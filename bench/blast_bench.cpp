// One blast of an explosive barrel by the DestructionTest wall (4 x 4 plates of 1 m at z = 2) with N
// bodies within three radii: the overlap, the pushes, the damage and the immediate part of the
// structure damage call. The plate passes that follow are BM_DestructionHit's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/bench_types.h"
#include "combat/damagable.h"
#include "combat/explosive.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "world/structure_test_scene.h"

namespace {

using platform::Vector3;

constexpr float kRadius = 3;

void BM_Blast(benchmark::State& state) {
  RegisterBenchTypes();
  const int bodies = static_cast<int>(state.range(0));
  for (auto _ : state) {
    StructureTestScene scene;
    scene.AddManager();
    platform::GameObject& wall = scene.Wall("Wall", {0, 0, 2}, 4);
    wall.transform().SetEulerAngles({0, 90, 0});
    DestructionManager::instance->InitStructure(&wall);
    const Vector3 centre{0, 0.5f, 1.4f};
    platform::Random& random = scene.World().GetRandom();
    for (int i = 0; i < bodies; ++i) {
      platform::GameObject& body = scene.World().CreateGameObject("Body");
      Vector3 at = centre + random.InsideUnitSphere() * (kRadius * 2.9f);
      at.y = std::max(at.y, 0.3f);
      body.transform().SetPosition(at);
      body.AddComponent<platform::BoxCollider>().size = Vector3(0.3f);
      body.AddComponent<platform::Rigidbody>().useGravity = false;
      body.AddComponent<Damagable>();
    }
    platform::GameObject& barrel = scene.World().CreateGameObject("Barrel");
    barrel.transform().SetPosition(centre);
    Explosive& explosive = barrel.AddComponent<Explosive>();
    explosive.ExplosionRadius = kRadius;
    explosive.Damage = 100;
    explosive.VoxelSize = 0.25f;
    // The game synthesises a clip once; a fresh world would do it inside the blast.
    scene.World().Destroy(*platform::Content::Instantiate(scene.World(), "Effects/Explosion"));
    scene.World().Step(platform::Clock::kFixedDeltaTime);
    const auto start = std::chrono::steady_clock::now();
    explosive.Explode();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["bodies"] = bodies;
}
BENCHMARK(BM_Blast)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
