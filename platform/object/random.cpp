/*
 * Draws numbers and points from one seeded engine; the vector methods build on Value and the float
 * Range, while Current picks the current world's source or a per-thread fallback.
 */
#include "platform/object/random.h"

#include "platform/object/world.h"

namespace platform {

float Random::Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  return std::uniform_real_distribution<float>(min, max)(engine_);
}

int Random::Range(int min, int maxExclusive) {
  if (override_) {
    if (const std::optional<int> decided = override_(min, maxExclusive)) return *decided;
  }
  if (maxExclusive <= min + 1) return min;
  return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_);
}

Vector3 Random::OnUnitSphere() {
  for (;;) {
    Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    float sq = SqrMagnitude(v);
    // Rejecting points outside the ball keeps directions uniform; tiny vectors would divide badly.
    if (sq > 1e-6f && sq <= 1.0f) return v / std::sqrt(sq);
  }
}

// The cube root spreads points evenly by volume: half the radius holds an eighth of them.
Vector3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

Vector2 Random::InsideUnitCircle() {
  float angle = Range(0.0f, 6.2831853f);
  float r = std::sqrt(Value());
  return {std::cos(angle) * r, std::sin(angle) * r};
}

Random& Random::Current() {
  static thread_local Random detached;
  World* world = World::Current();
  return world ? world->GetRandom() : detached;
}

}  // namespace platform
