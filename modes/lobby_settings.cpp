#include "modes/lobby_settings.h"

void LobbySettings::newPlayer(std::uint64_t) {}
