#include "platform/app/application.h"

#include <chrono>
#include <thread>

#include "platform/app/platform_types.h"
#include "platform/base/log.h"
#include "platform/input/input_system.h"
#include "platform/input/ui_input_bridge.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/ui_connection.h"
#include "platform/render/window.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_system.h"

namespace platform {
namespace {

struct AppState {
  int targetFrameRate = 60;
  bool vsync = true;
  World* world = nullptr;
};

AppState& State() {
  static AppState state;
  return state;
}

constexpr float kHeadlessFrame = 1.0f / 60.0f;

void LoadFirstScene(World& world, const AppOptions& options) {
  if (options.scene.empty()) {
    world.LoadScene(0);
  } else {
    world.LoadScene(options.scene);
  }
  // The first frame performs the load; a frame of zero length moves no time.
  world.Step(0.0f);
}

bool LastFrame(const AppOptions& options, int frame) { return options.frames >= 0 && frame + 1 >= options.frames; }

bool Capture(World& world, const AppOptions& options) {
  if (options.screenshot.empty()) return true;
  return world.GetSystem<Renderer>().CaptureScreenshot(options.screenshot);
}

int RunHeadless(World& world, const AppOptions& options) {
  for (int frame = 0; (options.frames < 0 || frame < options.frames) && !world.QuitRequested(); ++frame) {
    world.Step(kHeadlessFrame);
  }
  return Capture(world, options) ? 0 : 1;
}

void PaceFrame(std::chrono::steady_clock::time_point frameStart) {
  const int target = State().targetFrameRate;
  if (State().vsync || target <= 0) return;
  const auto budget = std::chrono::duration<double>(1.0 / target);
  const auto spent = std::chrono::steady_clock::now() - frameStart;
  if (spent < budget) std::this_thread::sleep_for(budget - spent);
}

void ConnectUi(World& world) {
  UiSystem& ui = world.GetSystem<UiSystem>();
  world.GetSystem<UiInputBridge>();
  ConnectUiToRenderer(ui, world.GetSystem<Renderer>());
}

int RunWindowed(World& world, const AppOptions& options) {
  if (!Window::HasDisplay()) {
    Log::Error("No display is available (DISPLAY is not set); run with --headless to play without one");
    return 1;
  }
  std::unique_ptr<Window> window = Window::Open({options.title, 1280, 720, State().vsync, true});
  if (!window) return 1;
  window->SetClearColor({0.19f, 0.30f, 0.47f, 1.0f});
  Renderer& renderer = world.GetSystem<Renderer>();
  if (!renderer.UseWindow(*window)) return 1;
  InputSystem& input = world.GetSystem<InputSystem>();
  UiSystem& ui = world.GetSystem<UiSystem>();
  bool ok = true;
  bool vsync = State().vsync;
  auto last = std::chrono::steady_clock::now();
  for (int frame = 0; (options.frames < 0 || frame < options.frames) && !world.QuitRequested(); ++frame) {
    const auto start = std::chrono::steady_clock::now();
    if (vsync != State().vsync) {
      vsync = State().vsync;
      window->SetVsync(vsync);
    }
    if (!window->PollEvents(input)) world.Quit();
    ui.SetScreenSize(Vector2(Screen::Width(), Screen::Height()));
    world.Step(std::chrono::duration<float>(start - last).count());
    last = start;
    if (LastFrame(options, frame)) ok = Capture(world, options);
    window->SwapBuffers();
    PaceFrame(start);
  }
  return ok ? 0 : 1;
}

}  // namespace

int Application::Run(const AppOptions& options, const std::function<void(World&)>& setUp) {
  World world("game");
  State().world = &world;
  Content::InstallSceneLoader();
  RegisterPlatformTypes(TypeRegistry::Instance());
  if (setUp) setUp(world);
  ConnectUi(world);
  LoadFirstScene(world, options);
  const int status = options.headless ? RunHeadless(world, options) : RunWindowed(world, options);
  world.NotifyQuit();
  PreferenceStore::Default().Save();
  State().world = nullptr;
  return status;
}

void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }
int Application::TargetFrameRate() { return State().targetFrameRate; }
void Application::SetVSync(bool on) { State().vsync = on; }
bool Application::VSync() { return State().vsync; }

void Application::Quit() {
  if (State().world) State().world->Quit();
}

}  // namespace platform
