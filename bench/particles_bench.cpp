// The cost of particles per frame, by how many are alive: simulating them on the CPU, and drawing
// them as camera-facing squares under the null backend and, when a display is available, OpenGL.
#include <benchmark/benchmark.h>

#include "platform/fx/particle_system.h"
#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace {

using namespace platform;

ParticleSystem& Cloud(World& world, int count) {
  ParticleSystem& s = world.CreateGameObject("Smoke").AddComponent<ParticleSystem>();
  s.maxParticles = count;
  s.startLifetime = {1e6f, 1e6f};  // alive through every iteration
  s.gravityModifier = 0.5f;
  s.rateOverTime = 0;
  s.Emit(s.maxParticles);
  return s;
}

void BM_ParticleStep(benchmark::State& state) {
  World world("bench");
  World::Scope scope(world);
  ParticleSystem& s = Cloud(world, static_cast<int>(state.range(0)));
  for (auto _ : state) s.Simulate(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * s.ParticleCount());
}
BENCHMARK(BM_ParticleStep)->Arg(1000)->Arg(10000);

// One frame of a world whose only drawing is one particle system of N particles in front of the camera.
void BM_ParticleDraw(benchmark::State& state) {
  const bool gl = state.range(1) == 1;
  std::unique_ptr<Window> window;
  if (gl) {
    window = Window::HasDisplay() ? Window::Open({"particle bench", 1280, 720, false, false}) : nullptr;
    if (!window) {
      state.SkipWithError("no display for OpenGL");
      return;
    }
  }
  World world("bench");
  World::Scope scope(world);
  Renderer& renderer = world.GetSystem<Renderer>();
  if (gl && !renderer.UseWindow(*window)) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  world.CreateGameObject("Camera").AddComponent<Camera>().transform().SetPosition({0, 0, -20});
  ParticleSystem& s = Cloud(world, static_cast<int>(state.range(0)));
  s.startSpeed = {0, 0};
  s.gravityModifier = 0;
  world.Step(1.0f / 60.0f);
  for (auto _ : state) {
    world.Step(1.0f / 60.0f);
    if (window) window->SwapBuffers();
  }
  state.SetItemsProcessed(state.iterations() * s.ParticleCount());
  state.SetLabel(gl ? "OpenGL" : "null");
}
BENCHMARK(BM_ParticleDraw)->Args({100, 0})->Args({1000, 0})->Args({100, 1})->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
