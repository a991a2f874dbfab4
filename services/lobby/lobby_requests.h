// The lobby requests the service understands, read from JSON bodies with every type and bound checked.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <map>
#include <optional>
#include <string>

#include "services/lobby/lobby.h"
#include "services/lobby/lobby_limits.h"
#include "services/lobby/service_error.h"

namespace services::lobby {

// Entries to set; an entry without a value removes that key.
using DataPatch = std::map<std::string, std::optional<DataEntry>>;

struct PlayerRecord {
  std::string id;  // empty when the request left it out
  DataMap data;
};

struct CreateLobbyRequest {
  std::string name;
  int maxPlayers = 0;
  bool isPrivate = false;
  bool isLocked = false;
  PlayerRecord player;
  DataMap data;
};

struct LobbyUpdate {
  std::optional<std::string> name;
  std::optional<bool> isPrivate;
  std::optional<bool> isLocked;
  DataPatch data;
};

enum class LobbyOrder { Newest, Oldest, Name };

struct LobbyQuery {
  int count = 0;
  int skip = 0;
  std::string nameContains;  // compared without regard to ASCII case
  bool includeLocked = true;
  bool onlyAvailable = false;
  LobbyOrder order = LobbyOrder::Newest;
};

Result<CreateLobbyRequest> ParseCreateLobby(const nlohmann::json& body, const LobbyLimits& limits);
// The "player" member of a join request; a missing one is a player without data.
Result<PlayerRecord> ParseJoin(const nlohmann::json& body, const LobbyLimits& limits);
Result<LobbyUpdate> ParseLobbyUpdate(const nlohmann::json& body, const LobbyLimits& limits);
Result<DataPatch> ParsePlayerUpdate(const nlohmann::json& body, const LobbyLimits& limits);
Result<LobbyQuery> ParseQuery(const nlohmann::json& body, const LobbyLimits& limits);
Result<int> ParseAllocationRequest(const nlohmann::json& body, const LobbyLimits& limits);
// A required non-empty text member of at most maxBytes bytes.
Result<std::string> ParseText(const nlohmann::json& body, const std::string& key, std::size_t maxBytes);

}  // namespace services::lobby
