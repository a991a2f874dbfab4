/*
 * Runs the local player's cycle of dying, choosing weapons and respawning, and on the host keeps
 * replacing fallen bots. Start subscribes to the death event before it starts the routine that
 * kills the player, so that first death opens the weapon choice just as later ones do. BotBudget
 * ties the bot methods together: SpawnBot takes a place, BotDied gives it back, and the SpawnBots
 * routine spends it at a later tick.
 */
#include "modes/deathmatch_manager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/inventory_item.h"
#include "combat/player_inventory.h"
#include "combat/weapon_controller.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "modes/deathmatch_weapon_selection.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "platform/base/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"

namespace {

bool InDeathmatch() { return GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Deathmatch; }

}  // namespace

void DeathmatchManager::Awake() { instance = this; }

void DeathmatchManager::Start() {
  if (!InDeathmatch()) return;
  deathSubscription_ = PlayerController::onPlayerDied->Subscribe([this] { PlayerDied(); });
  StartCoroutine(BeginDead());
  ReadBotOptions();
  if (!Networking::isHost() || !botsEnabled) return;
  while (BotBudget > 0) SpawnBot();
  // The ticks go on while the budget is 0, so a place returned later is filled without anyone
  // restarting the routine.
  StartCoroutine(SpawnBots());
}

void DeathmatchManager::OnDestroy() {
  if (deathSubscription_ != 0) PlayerController::onPlayerDied->Unsubscribe(deathSubscription_);
  // A later manager may have taken the slot in its own Awake, and then it must stay.
  if (instance.Get().Get() == this) instance = nullptr;
}

void DeathmatchManager::ReadBotOptions() {
  // Choices are indices: 0 turns bots on, and a count index of 4 gives 5 bots. An unset option
  // reads as -1, which leaves bots off and makes the budget and the interval 0.
  botsEnabled = LobbySettings::GetSetting("Bots") == 0;
  BotBudget = LobbySettings::GetSetting("Number of bots") + 1;
  botRespawnTime = LobbySettings::GetSetting("Bot respawn time") + 1;
}

platform::Routine DeathmatchManager::BeginDead() {
  co_await platform::EndOfFrame();
  if (PlayerController* player = PlayerController::instance.Get().Get()) player->OnDeath(true);
}

platform::Routine DeathmatchManager::SpawnBots() {
  for (;;) {
    co_await platform::WaitSeconds(botRespawnTime);
    SpawnBot();
  }
}

void DeathmatchManager::SpawnBot() {
  if (BotBudget <= 0) return;
  // The place is spent even when the template is missing, so a broken template cannot spin the start.
  BotBudget -= 1;
  const platform::Vector3 p = GamemodeManager::GetSpawnPoint();
  platform::GameObject* bot = platform::Content::Instantiate(kBotTemplate, p, platform::Identity());
  if (!bot) return;
  if (auto* agent = bot->GetComponent<platform::NavAgent>()) agent->Warp(p);
  if (auto* identity = bot->GetComponent<platform::NetworkObject>()) identity->Spawn();
}

void DeathmatchManager::BotDied() {
  if (botsEnabled) BotBudget += 1;
}

void DeathmatchManager::PlayerDied() {
  if (UiButtons* hud = UiButtons::instance.Get().Get()) hud->SetDeathmatchWeaponSelection(true);
}

void DeathmatchManager::SetLoadout() {
  const DeathmatchWeaponSelection* choice = DeathmatchWeaponSelection::instance.Get().Get();
  WeaponController* rig = WeaponController::instance.Get().Get();
  PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  if (!choice || !rig || !inventory) return;
  const std::optional<std::string> primary = choice->PrimaryName();
  const std::optional<std::string> secondary = choice->SecondaryName();
  std::vector<std::shared_ptr<InventoryItem>> items;
  std::int32_t held = 0;
  // Items follow the order of the weapon table, not primary first: with M1911 ahead of Rifle in
  // the table, a primary Rifle lands at index 1. The loop takes references because each item is
  // given the address of the table's row.
  for (WeaponData& weapon : rig->weapons) {
    const bool isPrimary = primary && weapon.name == *primary;
    if (!isPrimary && !(secondary && weapon.name == *secondary)) continue;
    // The size before the push is the index the primary is about to get; with no match held stays
    // 0, the first item.
    if (isPrimary) held = static_cast<std::int32_t>(items.size());
    items.push_back(std::make_shared<InventoryItem>(&weapon, weapon.MaxAmmo, weapon.StartReserveAmmo));
  }
  inventory->items = std::move(items);
  if (inventory->items.empty()) {
    // Nothing of the dropped inventory may stay in hands.
    platform::Log::Warning("The chosen weapons match no weapon; the player carries none", gameObject().Name());
    inventory->WeaponInHands = nullptr;
    inventory->selctedWeaponid = 0;
    rig->UpdateViewmodel("");
    inventory->UpdateWeaponHud(false);
    return;
  }
  inventory->SelectWeapon(held, false);
}
