// A launched rocket. Only the shooter it credits exists so far.
#pragma once

#include <cstdint>

#include "platform/net/network_behaviour.h"

class Rocket : public platform::NetworkBehaviour {
 public:
  // The shooter's client id; 0 is the host.
  std::uint64_t owner = 0;
};
