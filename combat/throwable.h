// A thrown grenade or charge. Only the thrower it credits exists so far.
#pragma once

#include <cstdint>

#include "platform/net/network_behaviour.h"

class Throwable : public platform::NetworkBehaviour {
 public:
  // The thrower's client id; 0 is the host.
  std::uint64_t owner = 0;
};
