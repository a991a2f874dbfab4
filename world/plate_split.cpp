/*
 * Works out the kept axis of a plate and the scale and offsets of its quarters, as pure functions
 * with no shared state. QuarterScale relies on KeptAxis, which compares rounded sizes so that tiny
 * scale differences do not change the axis.
 */
#include "world/plate_split.h"

#include <cmath>

float PlateSplit::RoundHundredths(float value) { return std::nearbyint(value * 100.0f) / 100.0f; }

int PlateSplit::KeptAxis(platform::Vector3 s) {
  const float x = RoundHundredths(s.x), y = RoundHundredths(s.y), z = RoundHundredths(s.z);
  if (z != x && z != y) return 2;
  if (y != x && y != z) return 1;
  return 0;
}

platform::Vector3 PlateSplit::QuarterScale(platform::Vector3 localScale) {
  const int kept = KeptAxis(localScale);
  platform::Vector3 quarter = localScale * 0.5f;
  // Restores the kept component from the unrounded input; rounding serves the choice of axis
  // alone.
  quarter[kept] = localScale[kept];
  return quarter;
}

std::array<platform::Vector3, 4> PlateSplit::QuarterOffsets(platform::Vector3 forward, platform::Vector3 up,
                                                            float quarterZ) {
  // Quarter centres lie half a quarter from the plate's centre along both directions: 0.2 for a
  // quarter of 0.4.
  const platform::Vector3 f = forward * 0.5f, u = up * 0.5f;
  return {(f + u) * quarterZ, (f - u) * quarterZ, (-f - u) * quarterZ, (-f + u) * quarterZ};
}
