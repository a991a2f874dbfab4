// Ray casts against a structure's wall mesh, through our physics and through Bullet directly (the
// ratio is the layer's overhead), the same rays with idle bodies elsewhere in the world, and
// rebuilding a wall's mesh collider.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {
namespace {

constexpr int kRays = 10000;
constexpr int kWallColumns = 50;

struct WallMesh {
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
};

// Plates of 1 x 1 x 0.2 m side by side in the XY plane, 8 corners and 12 triangles each. The wall
// starts at z = 0, or is centred on it as the game's structures are about their plates' centres.
WallMesh MakeWall(int plates, bool centred = false) {
  WallMesh mesh;
  static constexpr int kFaces[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                                        {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};
  for (int p = 0; p < plates; ++p) {
    const Vector3 lo(static_cast<float>(p % kWallColumns), static_cast<float>(p / kWallColumns),
                     centred ? -0.1f : 0.0f);
    const Vector3 hi = lo + Vector3(1, 1, 0.2f);
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int c = 0; c < 8; ++c) {
      const bool x = c == 1 || c == 2 || c == 5 || c == 6, y = c == 2 || c == 3 || c == 6 || c == 7, z = c >= 4;
      mesh.vertices.emplace_back(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z);
    }
    for (const auto& face : kFaces) {
      for (int corner : face) mesh.indices.push_back(base + static_cast<std::uint32_t>(corner));
    }
  }
  return mesh;
}

struct Ray {
  Vector3 from, to;
};

// Rays from in front of the wall to points behind it, most through a plate, some past its edge.
std::vector<Ray> MakeRays(int plates) {
  std::mt19937 random(7);
  const float height = static_cast<float>((plates + kWallColumns - 1) / kWallColumns);
  std::uniform_real_distribution<float> x(-2.0f, kWallColumns + 2.0f), y(-2.0f, height + 2.0f);
  std::vector<Ray> rays;
  for (int i = 0; i < kRays; ++i) rays.push_back({{x(random), y(random), -10}, {x(random), y(random), 10}});
  return rays;
}

int CastAll(PhysicsWorld& physics, const std::vector<Ray>& rays) {
  int hits = 0;
  for (const Ray& ray : rays) {
    const Vector3 d = ray.to - ray.from;
    hits += physics.Raycast(ray.from, d, Magnitude(d)).has_value();
  }
  return hits;
}

// range(0) 1: the wall centred on its plane.
void BM_RaycastPlatform(benchmark::State& state) {
  World world("bench");
  const WallMesh wall = MakeWall(2000, state.range(0) != 0);
  world.CreateGameObject("wall").AddComponent<MeshCollider>().SetMesh(wall.vertices, wall.indices);
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
  const std::vector<Ray> rays = MakeRays(2000);
  int hits = 0;
  for (auto _ : state) hits += CastAll(physics, rays);
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RaycastPlatform)->ArgName("centred")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The rays of BM_RaycastPlatform with range(0) boxes elsewhere in the world, half of them static
// colliders and half resting kinematic bodies: nothing about them changes between the rays.
void BM_RaycastWithIdleBodies(benchmark::State& state) {
  World world("bench");
  const WallMesh wall = MakeWall(2000, true);
  world.CreateGameObject("wall").AddComponent<MeshCollider>().SetMesh(wall.vertices, wall.indices);
  for (int i = 0; i < state.range(0); ++i) {
    GameObject& box = world.CreateGameObject("box");
    box.transform().SetPosition({static_cast<float>(i % 100) * 2, static_cast<float>(i / 100) * 2, 200});
    box.AddComponent<BoxCollider>();
    if (i % 2 == 1) box.AddComponent<Rigidbody>().isKinematic = true;
  }
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
  // A level that has been running a while: Bullet balances its broadphase trees a little each step.
  for (int step = 0; step < 200; ++step) physics.PhysicsStep(0.02f);
  const std::vector<Ray> rays = MakeRays(2000);
  int hits = 0;
  for (auto _ : state) hits += CastAll(physics, rays);
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RaycastWithIdleBodies)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// range(0) 1: the wall centred on its plane; range(1) boxes elsewhere, as in
// BM_RaycastWithIdleBodies (static objects, the kinematic half too), for what Bullet alone pays.
void BM_RaycastBullet(benchmark::State& state) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics(&dispatcher, &broadphase, &solver, &configuration);
  WallMesh wall = MakeWall(2000, state.range(0) != 0);
  btTriangleIndexVertexArray mesh(static_cast<int>(wall.indices.size() / 3), reinterpret_cast<int*>(wall.indices.data()),
                                  3 * sizeof(std::uint32_t), static_cast<int>(wall.vertices.size()),
                                  &wall.vertices[0].x, sizeof(Vector3));
  btBvhTriangleMeshShape shape(&mesh, true);
  btCollisionObject object;
  object.setCollisionShape(&shape);
  dynamics.addCollisionObject(&object);
  btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
  std::vector<std::unique_ptr<btCollisionObject>> boxes;
  for (int i = 0; i < state.range(1); ++i) {
    auto& idle = boxes.emplace_back(std::make_unique<btCollisionObject>());
    idle->setCollisionShape(&box);
    btTransform at;
    at.setIdentity();
    at.setOrigin(btVector3(static_cast<float>(i % 100) * 2, static_cast<float>(i / 100) * 2, 200));
    idle->setWorldTransform(at);
    if (i % 2 == 1) idle->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    dynamics.addCollisionObject(idle.get());
  }
  for (int step = 0; step < 200; ++step) dynamics.stepSimulation(0.02f, 0, 0.02f);
  const std::vector<Ray> rays = MakeRays(2000);
  int hits = 0;
  for (auto _ : state) {
    for (const Ray& ray : rays) {
      const btVector3 from(ray.from.x, ray.from.y, ray.from.z), to(ray.to.x, ray.to.y, ray.to.z);
      btCollisionWorld::ClosestRayResultCallback callback(from, to);
      dynamics.rayTest(from, to, callback);
      hits += callback.hasHit();
    }
  }
  for (auto& idle : boxes) dynamics.removeCollisionObject(idle.get());
  dynamics.removeCollisionObject(&object);
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RaycastBullet)
    ->ArgNames({"centred", "idle"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 4000})
    ->Unit(benchmark::kMillisecond);

void BM_MeshColliderRebuild(benchmark::State& state) {
  World world("bench");
  const WallMesh wall = MakeWall(static_cast<int>(state.range(0)));
  auto& collider = world.CreateGameObject("wall").AddComponent<MeshCollider>();
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Vector3> vertices = wall.vertices;
    std::vector<std::uint32_t> indices = wall.indices;
    state.ResumeTiming();
    collider.SetMesh(std::move(vertices), std::move(indices));
    physics.SyncTransforms();
  }
}
BENCHMARK(BM_MeshColliderRebuild)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform
