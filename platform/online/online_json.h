// The lobby service's JSON and our records, both ways. Reading never throws: an answer that does
// not have the expected shape reads as none.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/online/lobby_records.h"

namespace platform {

class OnlineJson {
 public:
  static std::optional<LobbyRecord> ReadLobby(const nlohmann::json& body);
  static std::optional<RelayAllocation> ReadAllocation(const nlohmann::json& body);

  static nlohmann::json Player(const LobbyPlayerRecord& player);
  static nlohmann::json CreateLobby(const std::string& name, int maxPlayers, const CreateLobbyOptions& options);
  static nlohmann::json Update(const LobbyUpdate& update);
  static nlohmann::json Changes(const DataChanges& changes);
};

}  // namespace platform
