// The application loop: one world stepped frame after frame, in a window or headless.
#pragma once

#include <functional>
#include <string>

namespace platform {

class World;

struct AppOptions {
  bool headless = false;
  int frames = -1;        // frames to run before quitting; -1 runs until the player quits
  std::string scene;      // a scene by name; empty opens build index 0
  std::string screenshot; // a PNG written from the last frame drawn
  // Headless frames take the time that really passed, paced to the target frame rate as in a
  // window, so that a headless peer keeps time with the other processes it plays with.
  bool realTime = false;
  std::string title = "Rubble";
};

class Application {
 public:
  // Runs the loop; the exit status for main. `setUp` runs once the world exists, before the first scene.
  static int Run(const AppOptions& options, const std::function<void(World&)>& setUp);

  // Frame pacing, as the settings screen sets it.
  static void SetTargetFrameRate(int framesPerSecond);
  static int TargetFrameRate();
  static void SetVSync(bool on);
  static bool VSync();
  static void Quit();
  // Quits at the end of the frame with this exit status; `reason` becomes the last log line.
  static void Exit(int status, std::string reason);

  // Hands the allocator's free memory back to the system, as when a menu opens; counted for tests.
  static void ReleaseFreeMemory();
  static int MemoryReleases();

  // The VR switch, set by --vr; off by default. There is no headset: VR scenes use a plain camera rig.
  static void SetVrEnabled(bool on);
  static bool VrEnabled();
};

}  // namespace platform
