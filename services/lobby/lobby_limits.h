// The service's bounds on what one player may ask of it, and its time-outs.
#pragma once

#include <cstddef>

#include "services/lobby/clock.h"

namespace services::lobby {

struct LobbyLimits {
  std::size_t maxBodyBytes = 16 * 1024;
  // Room for a 30-character lobby name in any script.
  std::size_t maxNameBytes = 128;
  std::size_t maxKeyBytes = 64;
  std::size_t maxValueBytes = 1024;
  std::size_t maxLobbyDataEntries = 32;
  std::size_t maxPlayerDataEntries = 16;
  int maxPlayersPerLobby = 64;
  // Lobbies a player is in at once, hosted or joined.
  int maxLobbiesPerPlayer = 4;
  int maxRelayConnections = 64;
  // Live relay allocations a player owns at once, host or client.
  int maxAllocationsPerPlayer = 8;
  int maxQueryCount = 100;
  double requestsPerSecond = 20.0;
  double requestBurst = 40.0;
  Millis lobbyTimeout{30'000};
  Millis allocationTimeout{60'000};
};

}  // namespace services::lobby
