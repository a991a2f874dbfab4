#include "modes/siege_manager.h"

#include "core/network_player.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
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

void SiegeManager::OnHeal() {
  if (MedKits == 0) return;
  --MedKits;
  if (UiButtons* hud = UiButtons::instance.Get().Get()) hud->UpdateHealButton();
  if (PlayerController* player = PlayerController::instance.Get().Get()) player->Heal(35);
}

void SiegeManager::Awake() { instance = this; }
