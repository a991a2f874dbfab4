// A lobby as the store keeps it: players, data entries with their visibility, and its timing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/lobby/clock.h"

namespace services::lobby {

enum class Visibility { Public, Member };

struct DataEntry {
  std::string value;
  Visibility visibility = Visibility::Public;
};

using DataMap = std::map<std::string, DataEntry>;

struct LobbyPlayer {
  std::string id;
  DataMap data;
};

struct Lobby {
  std::string id;
  std::string name;
  std::string lobbyCode;
  std::string hostId;
  std::string hostAddress;  // where the host created it from
  int maxPlayers = 0;
  bool isPrivate = false;
  bool isLocked = false;
  std::vector<LobbyPlayer> players;
  DataMap data;
  // Players the host removed; they may not join again.
  std::vector<std::string> kicked;
  Millis lastHeartbeat{0};
  // Orders lobbies by creation when several are made within one clock tick.
  std::uint64_t sequence = 0;

  bool HasPlayer(const std::string& playerId) const;
  bool WasKicked(const std::string& playerId) const;
};

}  // namespace services::lobby
