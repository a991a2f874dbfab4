// Requests per second per caller: a token bucket for each key (a bearer token, or an address for
// sign-in). Safe to call from several threads.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "services/lobby/clock.h"

namespace services::lobby {

class RateLimiter {
 public:
  RateLimiter(const Clock& clock, double perSecond, double burst);

  // Takes one request from the key's bucket; false when it is empty.
  bool Allow(const std::string& key);

 private:
  struct Bucket {
    double tokens = 0;
    Millis last{0};
  };

  void ForgetIdleLocked(Millis now);

  const Clock& clock_;
  double perSecond_;
  double burst_;
  std::unordered_map<std::string, Bucket> buckets_;
  Millis lastSweep_{0};
  std::mutex mutex_;
};

}  // namespace services::lobby
