// The host's match options. Only the hand-over to a newly approved client exists so far.
#pragma once

#include <cstdint>

#include "platform/net/network_behaviour.h"

class LobbySettings : public platform::NetworkBehaviour {
 public:
  // Replays every match option to one newly approved client; there are no options yet.
  void newPlayer(std::uint64_t id);
};
