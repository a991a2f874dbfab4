#include "core/pedal_ramp.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRate = 3;
// Below this the axis snaps to rest, so a released pedal never leaves a small drift.
constexpr float kRestBand = 0.05f;

}  // namespace

float RampPedal(float value, bool positive, bool negative, float dt) {
  const float step = kRate * dt;
  // Both held: up, then down by the same step.
  if (positive) value = std::clamp(value + step, -1.0f, 1.0f);
  if (negative) value = std::clamp(value - step, -1.0f, 1.0f);
  if (positive || negative) return value;
  // Towards rest without passing it: a step that crossed 0 and was then stepped back would leave the
  // axis resting on one step's value, a released pedal holding some throttle for good.
  if (value > 0) {
    value = std::max(value - step, 0.0f);
  } else if (value < 0) {
    value = std::min(value + step, 0.0f);
  }
  if (std::fabs(value) < kRestBand) value = 0;
  return value;
}
