// A seedable random source per world, so a test's run repeats exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

#include "platform/base/math.h"

namespace platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = 12345) : engine_(seed) {}
  void Seed(std::uint64_t seed) { engine_.seed(seed); }

  float Value();                        // 0..1 inclusive
  float Range(float min, float max);    // min..max inclusive
  int Range(int min, int maxExclusive); // min..max-1; min when the range is empty
  Vector3 InsideUnitSphere();
  Vector3 OnUnitSphere();
  Vector2 InsideUnitCircle();

  // Tests decide chosen whole-number draws: the answer for (min, maxExclusive), or none for a
  // fair draw. An empty function restores fair draws.
  using IntOverride = std::function<std::optional<int>(int min, int maxExclusive)>;
  void OverrideInts(IntOverride decide) { override_ = std::move(decide); }

  // The random source of the world being stepped.
  static Random& Current();

 private:
  std::mt19937_64 engine_;
  IntOverride override_;
};

}  // namespace platform
