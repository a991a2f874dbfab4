/*
 * Answers membership questions about a lobby by linear scans of its player and kicked lists; an
 * empty list gives false.
 */
#include "services/lobby/lobby.h"

#include <algorithm>

namespace services::lobby {

bool Lobby::HasPlayer(const std::string& playerId) const {
  return std::any_of(players.begin(), players.end(), [&](const LobbyPlayer& p) { return p.id == playerId; });
}

bool Lobby::WasKicked(const std::string& playerId) const {
  return std::find(kicked.begin(), kicked.end(), playerId) != kicked.end();
}

}  // namespace services::lobby
