#include "modes/siege_manager.h"

#include "core/network_player.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"

void SiegeManager::CheckAlivePlayers() {
  for (const auto& player : NetworkPlayer::players.Get()) {
    if (player && player->Alive) {
      platform::Log::Info(player->GetData().GetName() + " is alive");
      return;
    }
  }
  GamemodeManager::SiegeLost("All players died!");
}

// The waves come with their own change.
void SiegeManager::Begin() {
  if (GameStarted) return;
  GameStarted = true;
}

void SiegeManager::OnHeal() {
  if (MedKits == 0) return;
  --MedKits;
  if (UiButtons* hud = UiButtons::instance.Get().Get()) hud->UpdateHealButton();
  if (PlayerController* player = PlayerController::instance.Get().Get()) player->Heal(35);
}

void SiegeManager::Awake() { instance = this; }
