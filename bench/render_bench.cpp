// Frame cost of drawing a level's worth of structures: 50 walls of 500 plates, each wall one
// combined mesh, under the null backend and, when a display is available, under OpenGL.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/combine_meshes.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace platform {
namespace {

// Fills a world with a grid of walls, a light and a camera, then times whole world steps, not the
// draw calls alone. One untimed step runs after the scene is built and before the loop, to keep
// first-use work out of the result. With OpenGL the buffer swap is timed too, and a missing
// display or context ends the run with an error instead of a measurement.
constexpr int kStructures = 50;
constexpr int kPlatesWide = 25;
constexpr int kPlatesHigh = 20;

void BuildStructures(World& world) {
  MeshPtr cube = Primitives::Cube();
  auto concrete = std::make_shared<Material>("Concrete");
  concrete->color = {0.6f, 0.6f, 0.58f, 1};
  std::vector<CombineInstance> plates;
  for (int y = 0; y < kPlatesHigh; ++y) {
    for (int x = 0; x < kPlatesWide; ++x) {
      Matrix4x4 m = glm::translate(Matrix4x4(1), Vector3(static_cast<float>(x), static_cast<float>(y) + 0.5f, 0));
      // The scale acts on the cube before the translation does, so flattening a plate leaves its
      // offset alone: x = 3, y = 2 puts its origin at (3, 2.5, 0).
      plates.push_back({cube, 0, glm::scale(m, Vector3(1, 1, 0.2f))});
    }
  }
  for (int i = 0; i < kStructures; ++i) {
    GameObject& root = world.CreateGameObject("Structure");
    // Ten walls to a row, 30 apart both ways: i = 23 gives x = 3 * 30 - 150 = -60 and z = 2 * 30 +
    // 20 = 80.
    root.transform().SetPosition({static_cast<float>(i % 10) * 30 - 150, 0, static_cast<float>(i / 10) * 30 + 20});
    auto& filter = root.AddComponent<MeshFilter>();
    CombineMeshes(filter.mesh(), plates);
    root.AddComponent<MeshRenderer>().SetSharedMaterial(concrete);
  }
  auto& sun = world.CreateGameObject("Sun").AddComponent<Light>();
  sun.transform().SetEulerAngles({50, -30, 0});
  auto& camera = world.CreateGameObject("Camera").AddComponent<Camera>();
  camera.transform().SetPosition({0, 10, -20});
  camera.transform().LookAt({0, 5, 60});
}

void BM_RenderScene(benchmark::State& state) {
  const bool gl = state.range(0) == 1;
  // Declared before the world so that it is destroyed after it and outlives the renderer using it.
  std::unique_ptr<Window> window;
  if (gl) {
    window = Window::HasDisplay() ? Window::Open({"render bench", 1280, 720, false, false}) : nullptr;
    if (!window) {
      state.SkipWithError("no display for OpenGL");
      return;
    }
  }
  World world;
  Renderer& renderer = world.GetSystem<Renderer>();
  if (gl && !renderer.UseWindow(*window)) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  BuildStructures(world);
  world.Step(1.0f / 60.0f);  // the first frame uploads the meshes
  for (auto _ : state) {
    world.Step(1.0f / 60.0f);
    if (window) window->SwapBuffers();
  }
  // Plain counters, reported as read here and not divided by the iterations.
  state.counters["draws"] = renderer.Stats().drawCalls;
  state.counters["triangles"] = static_cast<double>(renderer.Stats().triangles);
  state.SetLabel(gl ? "OpenGL" : "null");
}
BENCHMARK(BM_RenderScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform
