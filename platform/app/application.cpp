/*
 * Runs one world from set-up through a frame loop to an exit status. Run registers the types,
 * calls the caller's hook, connects the UI and loads the first scene, then hands the world to a
 * headless or a windowed loop, which returns a RunEnd with the frame count, the result and the
 * closing log line. The static setters write one process-wide AppState that the loops read as they
 * go, so a new frame rate or vsync choice applies without a restart. Quit and Exit reach the world
 * through a pointer that Run sets and clears. A status given to Exit overrides the loop's own
 * result.
 */
#include "platform/app/application.h"

#include <malloc.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <utility>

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
  bool vr = false;
  int memoryReleases = 0;
  // Borrowed from Run's stack; while it is null, Quit does nothing.
  World* world = nullptr;
  // Set by Exit: the status for main and the last line.
  std::optional<int> exitStatus;
  std::string exitReason;
};

// Built on the first call, so the setters also work before Run.
AppState& State() {
  static AppState state;
  return state;
}

// Without realTime, 600 headless frames are ten seconds of game time, however fast they compute.
constexpr float kHeadlessFrame = 1.0f / 60.0f;

// Set by an interrupt (Ctrl+C) or a termination request; the loop ends at the next frame.
volatile std::sig_atomic_t interrupted = 0;

// A signal handler may do little more than set such a flag; logging or quitting the world here
// would not be signal-safe, so the loops poll it.
void OnInterrupt(int) { interrupted = 1; }

// How a run went: the frames stepped, the status for main and the line that says why it stopped.
struct RunEnd {
  int frames = 0;
  // Gives status 0 or 1, unless Exit supplied one.
  bool ok = true;
  std::string reason;
  LogLevel reasonLevel = LogLevel::Info;
};

bool LoadFirstScene(World& world, const AppOptions& options) {
  if (options.scene.empty()) {
    world.LoadScene(0);
  } else {
    world.LoadScene(options.scene);
  }
  // The first frame performs the load; a frame of zero length moves no time.
  world.Step(0.0f);
  const std::string& loaded = world.ActiveScene().name;
  // With build index 0 any non-empty name will do; a scene asked for by name must also be the one
  // that became active.
  if (loaded.empty() || (!options.scene.empty() && loaded != options.scene)) {
    Log::Error("No scene could be loaded; stopping");
    return false;
  }
  Log::Info("Scene " + loaded + " loaded");
  return true;
}

// `frame` counts from zero: with a limit of 3, frame 2 is the last, as 2 + 1 >= 3. A negative
// limit has no last frame.
bool LastFrame(const AppOptions& options, int frame) { return options.frames >= 0 && frame + 1 >= options.frames; }

// Tested before each step, so a limit of 0 steps no frame after the scene load.
bool KeepRunning(const World& world, const AppOptions& options, int frame) {
  return (options.frames < 0 || frame < options.frames) && !world.QuitRequested() && !interrupted;
}

std::string StopReason(const World& world, int frames) {
  if (interrupted) return "Stopped: interrupted";
  // Exit also requests a quit, so its reason has to be tested before the general one below, which
  // would hide it.
  if (State().exitStatus) return State().exitReason;
  if (world.QuitRequested()) return "Stopped: the game quit or its window was closed";
  return "Stopped at the frame limit of " + std::to_string(frames);
}

bool Capture(World& world, const AppOptions& options) {
  // No path means nothing to do and counts as success.
  if (options.screenshot.empty()) return true;
  if (!world.GetSystem<Renderer>().CaptureScreenshot(options.screenshot)) return false;
  Log::Info("Screenshot written to " + options.screenshot);
  return true;
}

// Waits out the rest of the frame's budget unless the display paces the swaps.
void PaceFrame(std::chrono::steady_clock::time_point frameStart, bool displayPaces) {
  const int target = State().targetFrameRate;
  // A target of zero or less means no cap, and must not reach the division below.
  if (displayPaces || target <= 0) return;
  const auto budget = std::chrono::duration<double>(1.0 / target);
  const auto spent = std::chrono::steady_clock::now() - frameStart;
  // At a target of 50 the budget is 20 ms: a frame that took 15 ms sleeps about 5, one that took
  // 25 does not sleep, and the overrun is not carried over.
  if (spent < budget) std::this_thread::sleep_for(budget - spent);
}

RunEnd RunHeadless(World& world, const AppOptions& options) {
  if (options.frames < 0) Log::Info("Running headless until interrupted (Ctrl+C)");
  RunEnd end;
  auto last = std::chrono::steady_clock::now();
  for (; KeepRunning(world, options, end.frames); ++end.frames) {
    if (!options.realTime) {
      world.Step(kHeadlessFrame);
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    // Measured from start to start, so the time slept in PaceFrame counts towards the next step.
    world.Step(std::chrono::duration<float>(start - last).count());
    last = start;
    PaceFrame(start, false);
  }
  end.ok = Capture(world, options);
  end.reason = StopReason(world, end.frames);
  return end;
}

void ConnectUi(World& world) {
  UiSystem& ui = world.GetSystem<UiSystem>();
  // Called only so that the bridge exists; its reference is not needed.
  world.GetSystem<UiInputBridge>();
  ConnectUiToRenderer(ui, world.GetSystem<Renderer>());
}

RunEnd RunWindowed(World& world, const AppOptions& options) {
  RunEnd end;
  // Checked before opening a window, so that the log can suggest --headless.
  if (!Window::HasDisplay()) {
    end.ok = false;
    end.reasonLevel = LogLevel::Error;
    end.reason = "No display is available (DISPLAY is not set); run with --headless to play without one";
    return end;
  }
  std::unique_ptr<Window> window = Window::Open({options.title, 1280, 720, State().vsync, true});
  Renderer& renderer = world.GetSystem<Renderer>();
  if (!window || !renderer.UseWindow(*window)) {
    end.ok = false;
    end.reasonLevel = LogLevel::Error;
    end.reason = "The game window could not be opened";
    return end;
  }
  window->SetClearColor({0.19f, 0.30f, 0.47f, 1.0f});
  InputSystem& input = world.GetSystem<InputSystem>();
  UiSystem& ui = world.GetSystem<UiSystem>();
  bool vsync = State().vsync;
  auto last = std::chrono::steady_clock::now();
  for (; KeepRunning(world, options, end.frames); ++end.frames) {
    const auto start = std::chrono::steady_clock::now();
    // The setting can change during a step; the local copy limits SetVsync to real changes.
    if (vsync != State().vsync) {
      vsync = State().vsync;
      window->SetVsync(vsync);
    }
    // Events come before the step so that it sees this frame's input. A closed window only
    // requests the quit; the frame still runs to its end.
    if (!window->PollEvents(input)) world.Quit();
    ui.SetScreenSize(Vector2(Screen::Width(), Screen::Height()));
    world.Step(std::chrono::duration<float>(start - last).count());
    last = start;
    // A window closed early still leaves the picture of its last frame.
    if (LastFrame(options, end.frames) || world.QuitRequested() || interrupted) end.ok = Capture(world, options);
    // Swapping comes after the capture, because a back buffer's contents are undefined once
    // swapped.
    window->SwapBuffers();
    // The sleep is skipped only if both the setting and the window report vsync.
    PaceFrame(start, vsync && window->Vsync());
  }
  end.reason = StopReason(world, end.frames);
  return end;
}

}  // namespace

int Application::Run(const AppOptions& options, const std::function<void(World&)>& setUp) {
  World world("game");
  // Set before `setUp`, so code called from there can already use Quit and Exit.
  State().world = &world;
  Content::InstallSceneLoader();
  RegisterPlatformTypes(TypeRegistry::Instance());
  if (setUp) setUp(world);
  ConnectUi(world);
  if (!LoadFirstScene(world, options)) {
    State().world = nullptr;
    return 1;
  }
  // Installed after loading: until here, Ctrl+C keeps the handling it had before.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  const RunEnd end = options.headless ? RunHeadless(world, options) : RunWindowed(world, options);
  // Comes before the save, so preferences changed in response to the quit are written too.
  world.NotifyQuit();
  PreferenceStore::Default().Save();
  State().world = nullptr;
  Log::Info("Ran " + std::to_string(end.frames) + " frames");
  const std::optional<int> status = State().exitStatus;
  // A non-zero Exit status raises the last line to an error, whatever level the loop chose.
  Log::Write(status && *status != 0 ? LogLevel::Error : end.reasonLevel, end.reason);
  if (status) return *status;
  return end.ok ? 0 : 1;
}

void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }
int Application::TargetFrameRate() { return State().targetFrameRate; }
void Application::SetVSync(bool on) { State().vsync = on; }
bool Application::VSync() { return State().vsync; }

void Application::Quit() {
  if (State().world) State().world->Quit();
}

// Stores the status before requesting the quit; a later call replaces both status and reason.
void Application::Exit(int status, std::string reason) {
  State().exitStatus = status;
  State().exitReason = std::move(reason);
  Quit();
}
void Application::ReleaseFreeMemory() {
  // The 0 asks glibc to keep no spare room at the top of the heap.
  malloc_trim(0);
  ++State().memoryReleases;
}
int Application::MemoryReleases() { return State().memoryReleases; }

void Application::SetVrEnabled(bool on) { State().vr = on; }
bool Application::VrEnabled() { return State().vr; }

}  // namespace platform
