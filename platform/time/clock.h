// One peer's clocks, and the `Time` facade game code reads them through (the clock of the world being stepped).
#pragma once

#include <cstdint>

namespace platform {

struct Clock {
  static constexpr float kFixedDeltaTime = 0.02f;
  // Frames longer than this are shortened, so a stall never triggers an endless physics catch-up.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  double time = 0;             // scaled game time; inside a physics step, the time of that step
  double frameTime = 0;        // scaled game time of the current frame
  double fixedTime = 0;        // scaled time of the last physics step
  double unscaledTime = 0;
  double realtime = 0;         // seconds stepped since the world started, whatever the time scale
  float deltaTime = 0;         // inside a physics step, the fixed step
  float frameDeltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = kFixedDeltaTime;
  float timeScale = 1;
  bool inFixedStep = false;
  std::int64_t frameCount = 0;
  double fixedAccumulator = 0;
};

class Time {
 public:
  static float DeltaTime();
  static float FixedDeltaTime();
  static float UnscaledDeltaTime();
  static double GameTime();         // seconds of scaled game time since the world started
  static double UnscaledTime();
  static double RealtimeSinceStartup();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static std::int64_t FrameCount();

  // The world installs its clock while it is current.
  static Clock* Current();
  static void SetCurrent(Clock* clock);
};

}  // namespace platform
