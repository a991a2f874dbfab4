// The arithmetic of cutting one plate into four quarters, apart from any scene.
#pragma once

#include <array>

#include "platform/base/math.h"

class PlateSplit {
 public:
  // To the nearest hundredth, halves going to the even hundredth.
  static float RoundHundredths(float value);
  // The local axis (0 X, 1 Y, 2 Z) a split keeps: the one whose rounded scale differs from both
  // others, tested Z first, then Y; X otherwise.
  static int KeptAxis(platform::Vector3 localScale);
  // A quarter's local scale: the two other components halved, the kept one unchanged.
  static platform::Vector3 QuarterScale(platform::Vector3 localScale);
  // How far each of plate0..plate3 moves from the plate's centre, given its world forward and up
  // and the quarters' local Z scale.
  static std::array<platform::Vector3, 4> QuarterOffsets(platform::Vector3 forward, platform::Vector3 up,
                                                         float quarterZ);
};
