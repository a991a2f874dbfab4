// An anonymous player: its id and the bearer token that proves it.
#pragma once

#include <string>

namespace services::lobby {

struct Account {
  std::string playerId;
  std::string token;
};

}  // namespace services::lobby
