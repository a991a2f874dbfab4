// Structure rebuilds (combined mesh and collider) against a plain copy of the same vertex bytes,
// the stepwise cost of one hit on the 4 x 4 m wall, and how rebuilds grow with damage taken.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "bench/bench_types.h"
#include "core/networking.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "platform/render/material_library.h"
#include "world/destruction_manager.h"

namespace {

using platform::GameObject;
using platform::Vector3;

constexpr int kColumns = 25;

struct Scene {
  Scene() : world(std::make_unique<platform::World>("bench")), scope(*world) {
    RegisterBenchTypes();
    Networking::RunningSingleplayer = true;
    manager = platform::Content::Instantiate(*world, "World/DestructionManager")->GetComponent<DestructionManager>();
  }

  // A wall of 1 x 1 x 0.2 m plates in rows of `columns`, facing -X, not yet registered.
  GameObject& Build(int plates, int columns = kColumns) {
    GameObject& root = world->CreateGameObject("Wall");
    root.SetTag("QuadTreeParent");
    root.AddComponent<platform::MeshRenderer>().SetSharedMaterial(platform::MaterialLibrary::Find("Brick"));
    for (int p = 0; p < plates; ++p) {
      GameObject& plate = world->CreateGameObject("Plate", &root.transform());
      plate.SetTag("QuadTreePlate");
      plate.transform().SetLocalPosition(
          {0, 0.5f + static_cast<float>(p / columns), 0.5f + static_cast<float>(p % columns)});
      plate.transform().SetLocalScale({0.2f, 1, 1});
    }
    return root;
  }
  // Registration: the combined mesh, the collider and its shape.
  void Register(GameObject& root) {
    manager->InitStructure(&root);
    Physics().SyncTransforms();
  }
  GameObject& Wall(int plates, int columns = kColumns) {
    GameObject& root = Build(plates, columns);
    Register(root);
    return root;
  }
  platform::PhysicsWorld& Physics() { return world->GetSystem<platform::PhysicsWorld>(); }
  void Rebuild(GameObject& root) {
    manager->OptimizeStructure(root, false);
    Physics().SyncTransforms();  // the collider's shape is built here
  }
  int RunHit(Vector3 point, float voxel, float radius) {
    manager->DoDamage(At(point), voxel, radius, std::nullopt, false, false);
    int steps = 0;
    while (DestructionManager::DestructionThreadBusy.Get() && steps < 100) {
      world->Step(platform::Clock::kFixedDeltaTime);
      ++steps;
    }
    return steps;
  }
  static platform::RaycastHit At(Vector3 point) {
    platform::RaycastHit hit;
    hit.point = point;
    return hit;
  }

  std::unique_ptr<platform::World> world;
  platform::World::Scope scope;
  DestructionManager* manager = nullptr;
};

// What a bullet hole does to one plate: it goes and sixteen smaller pieces take its place, at the
// end of the child list as the split puts them; the next toggle puts the plate back. Each change is
// marked as the damage code marks it, so the rebuild redoes only the chunks it touched.
class Hole {
 public:
  Hole(platform::World& world, GameObject& root) : world_(world), root_(root) {}
  void Toggle() {
    if (pieces_.empty()) {
      platform::Transform* plate = root_.transform().GetChild(0);
      at_ = plate->LocalPosition();
      DestructionManager::MarkPlateChanged(root_, *plate);
      world_.DestroyImmediate(plate->gameObject());
      for (int i = 0; i < 16; ++i) {
        pieces_.push_back(&Add(at_ + Vector3(0, 0.25f * static_cast<float>(i / 4) - 0.375f,
                                             0.25f * static_cast<float>(i % 4) - 0.375f),
                               {0.2f, 0.25f, 0.25f}));
      }
    } else {
      for (GameObject* piece : pieces_) {
        DestructionManager::MarkPlateChanged(root_, piece->transform());
        world_.DestroyImmediate(*piece);
      }
      pieces_.clear();
      Add(at_, {0.2f, 1, 1});
    }
  }

 private:
  GameObject& Add(Vector3 at, Vector3 scale) {
    GameObject& piece = world_.CreateGameObject("plate0", &root_.transform());
    piece.SetTag("QuadTreePlate");
    piece.transform().SetLocalPosition(at);
    piece.transform().SetLocalScale(scale);
    DestructionManager::MarkPlateChanged(root_, piece.transform());
    return piece;
  }

  platform::World& world_;
  GameObject& root_;
  std::vector<GameObject*> pieces_;
  Vector3 at_{0};
};

// The drawn triangles as their corners' positions, sorted; the empty triangles of a slot's room to
// spare are left out.
std::vector<std::array<Vector3, 3>> DrawnTriangles(const platform::Mesh& mesh) {
  const auto& indices = mesh.Triangles(0);
  const auto& vertices = mesh.Vertices();
  std::vector<std::array<Vector3, 3>> triangles;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] == indices[t + 1] && indices[t] == indices[t + 2]) continue;
    triangles.push_back({vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]});
  }
  const auto less = [](const std::array<Vector3, 3>& a, const std::array<Vector3, 3>& b) {
    for (int k = 0; k < 9; ++k) {
      if (a[k / 3][k % 3] != b[k / 3][k % 3]) return a[k / 3][k % 3] < b[k / 3][k % 3];
    }
    return false;
  };
  std::sort(triangles.begin(), triangles.end(), less);
  return triangles;
}

// Whether a rebuild of the marked chunks draws what a rebuild of everything draws.
bool PartialMatchesWhole(Scene& scene, GameObject& wall, Hole& hole) {
  hole.Toggle();
  scene.Rebuild(wall);
  const platform::Mesh& mesh = DestructionManager::FindStructure(wall)->meshFilter->mesh();
  const auto marked = DrawnTriangles(mesh);
  const platform::Bounds bounds = mesh.GetBounds();
  scene.Rebuild(wall);  // no marks: every chunk
  const bool same = DrawnTriangles(mesh) == marked && mesh.GetBounds() == bounds;
  hole.Toggle();
  scene.Rebuild(wall);
  return same;
}

// range(0) plates; range(1) 0 registers the structure from nothing, 1 rebuilds it after a local change.
void BM_StructureRebuild(benchmark::State& state) {
  const int plates = static_cast<int>(state.range(0));
  const bool local = state.range(1) != 0;
  Scene scene;
  GameObject& wall = scene.Wall(plates);
  Hole hole(*scene.world, wall);
  if (local && !PartialMatchesWhole(scene, wall, hole)) {
    state.SkipWithError("the partial rebuild differs from a rebuild of everything");
    return;
  }
  for (auto _ : state) {
    if (local) {
      state.PauseTiming();
      hole.Toggle();
      state.ResumeTiming();
      scene.Rebuild(wall);
    } else {
      state.PauseTiming();
      GameObject& fresh = scene.Build(plates);
      state.ResumeTiming();
      scene.Register(fresh);
      state.PauseTiming();
      scene.world->DestroyImmediate(fresh);
      state.ResumeTiming();
    }
  }
  state.counters["plates"] = plates;
}
BENCHMARK(BM_StructureRebuild)
    ->ArgsProduct({{500, 2000, 8000}, {0, 1}})
    ->ArgNames({"", "local"})
    ->Unit(benchmark::kMillisecond);

// The vertex bytes of the same number of plates (24 vertices of 32 bytes each), copied.
void BM_VertexCopy(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 24 * 32;
  std::vector<unsigned char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_VertexCopy)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

std::set<const platform::Transform*> PlatesOf(const GameObject& root) {
  std::set<const platform::Transform*> plates;
  for (const platform::Transform* child : root.transform().Children()) plates.insert(child);
  return plates;
}

// range(0) 0: a bullet of the debug camera (voxel 0.1, radius 0.3); 1: an explosive (0.4, 1.0).
void BM_DestructionHit(benchmark::State& state) {
  const bool explosive = state.range(0) != 0;
  const float voxel = explosive ? 0.4f : 0.1f, radius = explosive ? 1.0f : 0.3f;
  double longest = 0, created = 0, removed = 0;
  for (auto _ : state) {
    Scene scene;
    GameObject& wall = scene.Wall(16, 4);
    double total = 0;
    auto start = std::chrono::steady_clock::now();
    scene.manager->DoDamage(Scene::At({-0.1f, 2, 2}), voxel, radius, std::nullopt, false, false);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int step = 0; step < 100 && DestructionManager::DestructionThreadBusy.Get(); ++step) {
      const auto before = PlatesOf(wall);
      start = std::chrono::steady_clock::now();
      scene.world->Step(platform::Clock::kFixedDeltaTime);
      const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      total += spent;
      longest = std::max(longest, spent);
      const auto after = PlatesOf(wall);
      for (const auto* p : after) created += before.count(p) == 0;
      for (const auto* p : before) removed += after.count(p) == 0;
    }
    state.SetIterationTime(total);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["longest_step_ms"] = longest * 1000;
  state.counters["created"] = created / n;
  state.counters["removed"] = removed / n;
}
BENCHMARK(BM_DestructionHit)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The 4 x 4 m wall after range(0) bullet holes (voxel 0.1, radius 0.1): one more local rebuild.
void BM_WallAfterHits(benchmark::State& state) {
  Scene scene;
  GameObject& wall = scene.Wall(16, 4);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> y(0.1f, 3.9f), z(0.1f, 3.9f);
  for (int i = 0; i < state.range(0); ++i) scene.RunHit({-0.1f, y(random), z(random)}, 0.1f, 0.1f);
  Hole hole(*scene.world, wall);
  for (auto _ : state) {
    state.PauseTiming();
    hole.Toggle();
    state.ResumeTiming();
    scene.Rebuild(wall);
  }
  state.counters["plates"] = wall.transform().ChildCount();
}
BENCHMARK(BM_WallAfterHits)->Arg(10)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
