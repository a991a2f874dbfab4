/*
 * Builds the JSON objects for the service's answers, passing the caller's one choice of view from
 * the lobby down to its own data and each player's, so that both are filtered alike.
 */
#include "services/lobby/lobby_json.h"

#include "platform/base/base64.h"

namespace services::lobby {
namespace {

nlohmann::json DataJson(const DataMap& data, bool memberView) {
  // An explicit object, so that data with nothing to show is written as {} and not as null.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, entry] : data) {
    // Skips the whole entry, key included, so a non-member's answer does not even show that it
    // exists.
    if (entry.visibility == Visibility::Member && !memberView) continue;
    out[key] = {{"value", entry.value}, {"visibility", entry.visibility == Visibility::Public ? "public" : "member"}};
  }
  return out;
}

}  // namespace

nlohmann::json LobbyJson(const Lobby& lobby, bool memberView) {
  nlohmann::json players = nlohmann::json::array();
  for (const auto& player : lobby.players) {
    players.push_back({{"id", player.id}, {"data", DataJson(player.data, memberView)}});
  }
  int count = static_cast<int>(lobby.players.size());
  // availableSlots is clamped: 5 players under a maxPlayers of 4 give 0, not -1.
  nlohmann::json out = {
      {"id", lobby.id},
      {"name", lobby.name},
      {"isPrivate", lobby.isPrivate},
      {"isLocked", lobby.isLocked},
      {"hostId", lobby.hostId},
      {"maxPlayers", lobby.maxPlayers},
      {"playerCount", count},
      {"availableSlots", std::max(0, lobby.maxPlayers - count)},
      {"players", std::move(players)},
      {"data", DataJson(lobby.data, memberView)},
  };
  if (memberView) out["lobbyCode"] = lobby.lobbyCode;
  return out;
}

// JSON text cannot carry raw bytes unchanged, so the byte fields go out as Base64.
nlohmann::json AllocationJson(const Allocation& allocation, const RelayEndpoint& relay) {
  return {
      {"allocationId", allocation.id},
      {"allocationIdBytes", platform::Base64Encode(allocation.idBytes)},
      {"key", platform::Base64Encode(allocation.key)},
      {"connectionData", platform::Base64Encode(allocation.connectionData)},
      {"relayAddress", relay.address},
      {"relayPort", relay.port},
      {"maxConnections", allocation.maxConnections},
  };
}

nlohmann::json ErrorJson(const ServiceError& error) {
  return {{"status", error.status}, {"message", error.message}};
}

}  // namespace services::lobby
