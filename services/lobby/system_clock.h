// The real clock the running service uses.
#pragma once

#include "services/lobby/clock.h"

namespace services::lobby {

class SystemClock final : public Clock {
 public:
  Millis Now() const override;
};

}  // namespace services::lobby
