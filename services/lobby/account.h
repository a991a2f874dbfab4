// An anonymous player: its id, the bearer token that proves it, and when it was last used.
#pragma once

#include <string>

#include "services/lobby/clock.h"

namespace services::lobby {

struct Account {
  std::string playerId;
  std::string token;
  Millis lastSeen{0};
};

}  // namespace services::lobby
