// A clock that only moves when told to; tests and benchmarks drive expiry with it.
#pragma once

#include <atomic>

#include "services/lobby/clock.h"

namespace services::lobby {

class ManualClock final : public Clock {
 public:
  Millis Now() const override { return Millis(now_.load()); }
  void Advance(Millis by) { now_ += by.count(); }

 private:
  // Read by the service's worker threads while the test thread advances it.
  std::atomic<Millis::rep> now_{0};
};

}  // namespace services::lobby
