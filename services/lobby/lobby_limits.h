// The service's bounds on what one player, and one address, may ask of it, and its time-outs.
// The per-address bounds leave room for one machine running the game's own checks.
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

  // Signed-in players at once; sign-in answers 503 beyond it.
  std::size_t maxAccounts = 100'000;
  Millis accountIdleTimeout{24 * 60 * 60 * 1000};
  // Live lobbies created from one address, and live allocations made from it.
  int maxLobbiesPerAddress = 16;
  int maxAllocationsPerAddress = 32;

  // Open HTTP connections: from one address, and in all (under the process's file limit).
  unsigned maxConnectionsPerAddress = 32;
  unsigned maxConnections = 900;
  // A connection with no traffic this long is closed: a stalled request or an idle keep-alive.
  unsigned connectionIdleSeconds = 2;
  // Enough for a full lobby's players polling at once: each watches many connections.
  unsigned httpWorkers = 4;

  // Relay peers that have connected but not bound: from one address, and in all. The rest of the
  // relay's slots stay free for bound peers.
  int maxUnboundRelayPeersPerAddress = 16;
  int maxUnboundRelayPeers = 256;
  Millis relayBindTimeout{3'000};
};

}  // namespace services::lobby
