// How lobbies and allocations are written in the service's answers. A non-member's view carries
// no lobby code and no member-only entry.
#pragma once

#include <nlohmann/json.hpp>

#include "services/lobby/allocation.h"
#include "services/lobby/lobby.h"
#include "services/lobby/lobby_service.h"

namespace services::lobby {

nlohmann::json LobbyJson(const Lobby& lobby, bool memberView);
nlohmann::json AllocationJson(const Allocation& allocation, const RelayEndpoint& relay);
nlohmann::json ErrorJson(const ServiceError& error);

}  // namespace services::lobby
