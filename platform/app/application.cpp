#include "platform/app/application.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/store/preference_store.h"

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

int RunHeadless(World& world, const AppOptions& options) {
  for (int i = 0; (options.frames < 0 || i < options.frames) && !world.QuitRequested(); ++i) world.Step(kHeadlessFrame);
  return 0;
}

void PaceFrame(std::chrono::steady_clock::time_point frameStart) {
  const int target = State().targetFrameRate;
  if (State().vsync || target <= 0) return;
  const auto budget = std::chrono::duration<double>(1.0 / target);
  const auto spent = std::chrono::steady_clock::now() - frameStart;
  if (spent < budget) std::this_thread::sleep_for(budget - spent);
}

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* v = std::getenv(name); v && *v) return true;
  }
  return false;
}

int RunWindowed(World& world, const AppOptions& options) {
  // Without a named display SDL would fall back to drawing nowhere; say so instead.
  if (!DisplayNamed() || SDL_Init(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("No display is available (") + (DisplayNamed() ? SDL_GetError() : "DISPLAY is not set") +
               "); run with --headless to play without one");
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                        720, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    Log::Error(std::string("Cannot open a window with OpenGL 3.3: ") + SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  auto last = std::chrono::steady_clock::now();
  for (int frame = 0; (options.frames < 0 || frame < options.frames) && !world.QuitRequested(); ++frame) {
    const auto start = std::chrono::steady_clock::now();
    SDL_GL_SetSwapInterval(State().vsync ? 1 : 0);
    for (SDL_Event e; SDL_PollEvent(&e);) {
      if (e.type == SDL_QUIT) world.Quit();
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.19f, 0.30f, 0.47f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    world.Step(std::chrono::duration<float>(start - last).count());
    last = start;
    SDL_GL_SwapWindow(window);
    PaceFrame(start);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace

int Application::Run(const AppOptions& options, const std::function<void(World&)>& setUp) {
  World world("game");
  State().world = &world;
  Content::InstallSceneLoader();
  if (setUp) setUp(world);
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
