/*
 * Counts from the steady clock's own epoch, so only differences between readings mean anything.
 */
#include "services/lobby/system_clock.h"

namespace services::lobby {

Millis SystemClock::Now() const {
  return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace services::lobby
