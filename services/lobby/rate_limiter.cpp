/*
 * Token buckets refilled lazily from elapsed time: Allow locks, sweeps out idle buckets, then tops
 * up the key's bucket before charging it, so no timer is needed.
 */
#include "services/lobby/rate_limiter.h"

#include <algorithm>

namespace services::lobby {
namespace {

constexpr Millis kSweepInterval{10'000};

}  // namespace

RateLimiter::RateLimiter(const Clock& clock, double perSecond, double burst)
    : clock_(clock), perSecond_(perSecond), burst_(burst), lastSweep_(clock.Now()) {}

bool RateLimiter::Allow(const std::string& key) {
  std::lock_guard lock(mutex_);
  Millis now = clock_.Now();
  ForgetIdleLocked(now);
  // A new key starts full with no time elapsed. The sweep runs first, so it cannot erase the
  // bucket referenced below.
  auto [it, inserted] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& bucket = it->second;
  double seconds = std::chrono::duration<double>(now - bucket.last).count();
  // At 2 per second, an empty bucket holds one token after 500 ms; burst_ caps the gain.
  bucket.tokens = std::min(burst_, bucket.tokens + seconds * perSecond_);
  bucket.last = now;
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}

// A bucket idle long enough to be full again is the same as no bucket; dropping it bounds memory.
void RateLimiter::ForgetIdleLocked(Millis now) {
  if (now - lastSweep_ < kSweepInterval) return;
  lastSweep_ = now;
  std::erase_if(buckets_, [&](const auto& entry) {
    double seconds = std::chrono::duration<double>(now - entry.second.last).count();
    return entry.second.tokens + seconds * perSecond_ >= burst_;
  });
}

}  // namespace services::lobby
