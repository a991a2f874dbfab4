#include "modes/siege_manager.h"

#include "core/network_player.h"
#include "platform/base/log.h"

void SiegeManager::CheckAlivePlayers() {
  for (const auto& player : NetworkPlayer::players.Get()) {
    if (player && player->Alive) {
      platform::Log::Info(player->GetData().GetName() + " is alive");
      return;
    }
  }
  // Losing the siege comes with the mode controller.
}

void SiegeManager::Awake() { instance = this; }
