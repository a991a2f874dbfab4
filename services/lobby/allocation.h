// A relay allocation: what a peer needs to bind at the relay, and whose it is.
#pragma once

#include <string>

#include "services/lobby/bytes.h"
#include "services/lobby/clock.h"

namespace services::lobby {

struct Allocation {
  std::string id;  // GUID text of idBytes
  Bytes idBytes;
  Bytes key;
  // Names this allocation to the relay; a client's bind quotes its host's.
  Bytes connectionData;
  std::string ownerId;
  std::string ownerAddress;  // where the owner asked for it from
  int maxConnections = 0;
  std::string joinCode;          // host allocations only, once asked for
  std::string hostAllocationId;  // client allocations only
  Millis created{0};
  bool bound = false;

  bool IsHost() const { return hostAllocationId.empty(); }
};

}  // namespace services::lobby
