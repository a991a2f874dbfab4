// The service's notion of time, injected so that expiry can be tested without waiting.
#pragma once

#include <chrono>

namespace services::lobby {

using Millis = std::chrono::milliseconds;

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time; only differences between two readings mean anything.
  virtual Millis Now() const = 0;
};

}  // namespace services::lobby
