#include "platform/time/clock.h"

namespace platform {
namespace {
thread_local Clock* current = nullptr;
// Read when no world is current (plain unit tests of game rules): a clock at rest.
thread_local Clock idle;

Clock& Active() { return current ? *current : idle; }
}  // namespace

float Time::DeltaTime() { return Active().deltaTime; }
float Time::FixedDeltaTime() { return Active().fixedDeltaTime; }
float Time::UnscaledDeltaTime() { return Active().unscaledDeltaTime; }
double Time::GameTime() { return Active().time; }
double Time::UnscaledTime() { return Active().unscaledTime; }
double Time::RealtimeSinceStartup() { return Active().realtime; }
float Time::TimeScale() { return Active().timeScale; }
void Time::SetTimeScale(float scale) { Active().timeScale = scale < 0 ? 0 : scale; }
std::int64_t Time::FrameCount() { return Active().frameCount; }
Clock* Time::Current() { return current; }
void Time::SetCurrent(Clock* clock) { current = clock; }

}  // namespace platform
