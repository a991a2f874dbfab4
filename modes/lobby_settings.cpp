/*
 * Keeps the match options of one peer and builds a row for each option that fits the current mode
 * and map. A changed row comes in through UpdateSetting, which publishes the list as the global
 * one and, on the host, sends the option's index and choice to the clients. There SettingReceived
 * checks both numbers, stores the choice and rebuilds the lobby rows. Options travel as positions
 * in the list, so host and clients need the same options in the same order.
 */
#include "modes/lobby_settings.h"

#include "frontend/map_selection_screen.h"
#include "frontend/server_lobby_ui.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_setting_button.h"
#include "platform/base/text.h"
#include "platform/net/net_log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"

LobbySettings::LobbySettings() {
  RegisterClientRpc(kUpdateSettingOnClientsCall, &LobbySettings::SettingReceived);
}

std::int32_t LobbySettings::GetSetting(std::string_view name) {
  const std::shared_ptr<SettingList>& list = settinsGlobal.Get();
  if (!list) return -1;
  const std::string wanted = platform::text::ToLower(name);
  for (const LobbySetting& setting : *list) {
    if (platform::text::ToLower(setting.SettingName) == wanted) return setting.Choice;
  }
  return -1;
}

void LobbySettings::ReloadAllSettings(bool singlePlayer) {
  platform::Transform* parent = (singlePlayer ? SinglePlayerList : List).Get();
  if (!parent) return;
  for (platform::Transform* child : parent->Children()) platform::Destroy(child->gameObject());
  // Only the mode's name is lowered here, so an entry in Gamemodes matches just when it is lower
  // case itself: "siege" does, "Siege" does not.
  const std::string mode = platform::text::ToLower(GamemodeManager::GamemodeName(GamemodeManager::CurrentGamemode));
  const bool customMap = MapSelectionScreen::selectedMap.Get().Custom;
  for (LobbySetting& setting : *Settings) {
    if (!customMap && setting.CustomMapBehaviour == LobbySetting::LobbySettingCustomMapBehaviour::onlyOnCustomMap) {
      continue;
    }
    // This comes before the mode check, so an option with no row in this mode is reset too,
    // whereas one skipped above for a built-in map keeps its choice.
    if (setting.PcChoiceOverride != -1) setting.Choice = setting.PcChoiceOverride;
    if (std::find(setting.Gamemodes.begin(), setting.Gamemodes.end(), mode) == setting.Gamemodes.end()) continue;
    platform::GameObject* row = platform::Content::Instantiate("Ui/LobbySetting", parent);
    LobbySettingButton* button = row ? row->GetComponent<LobbySettingButton>() : nullptr;
    if (!button) {
      platform::Log::Error("The option row \"Ui/LobbySetting\" has no LobbySettingButton");
      return;
    }
    // The row holds the record in the list itself, keeping the list alive with it.
    button->Setup(std::shared_ptr<LobbySetting>(Settings, &setting));
  }
}

void LobbySettings::UpdateSetting(const LobbySetting& ls) {
  for (std::size_t i = 0; i < Settings->size(); ++i) {
    LobbySetting& setting = (*Settings)[i];
    if (setting.SettingName != ls.SettingName) continue;
    // A row passes the list's own record, already changed, so there is nothing to copy. A separate
    // record replaces the whole entry.
    if (&setting != &ls) setting = ls;
    settinsGlobal = Settings;
    if (IsHost()) UpdateSettingOnClients_ClientRpc(static_cast<std::int32_t>(i), setting.Choice);
    return;
  }
  settinsGlobal = Settings;
}

void LobbySettings::newPlayer(std::uint64_t id) {
  // The host's own id needs no replay, since the list being sent is its own.
  if (id == platform::kServerClientId) return;
  for (std::size_t i = 0; i < Settings->size(); ++i) {
    UpdateSettingOnClients_ClientRpc(static_cast<std::int32_t>(i), (*Settings)[i].Choice, id);
  }
}

void LobbySettings::UpdateSettingOnClients_ClientRpc(std::int32_t setting, std::int32_t choice,
                                                     std::optional<std::uint64_t> only) {
  SendClientRpc(kUpdateSettingOnClientsCall, only ? platform::RpcTargets::Only({*only}) : platform::RpcTargets::All(),
                setting, choice);
}

// The indices come from the wire: one naming no option, or no choice of its option, changes nothing.
void LobbySettings::SettingReceived(std::int32_t setting, std::int32_t choice) {
  // The host already holds the choice it sent, so a call that reaches it is dropped.
  if (IsHost()) return;
  if (setting < 0 || static_cast<std::size_t>(setting) >= Settings->size()) {
    platform::NetLog(platform::LogLevel::Warning, "option index",
                     "Refused a match option " + std::to_string(setting) + ": there are " +
                         std::to_string(Settings->size()));
    return;
  }
  LobbySetting& option = (*Settings)[static_cast<std::size_t>(setting)];
  if (choice < 0 || static_cast<std::size_t>(choice) >= option.Choices.size()) {
    platform::NetLog(platform::LogLevel::Warning, "option choice",
                     "Refused choice " + std::to_string(choice) + " of the match option " + option.SettingName);
    return;
  }
  // The choice is stored before the rebuild because the new rows take their text from this record.
  option.Choice = choice;
  ReloadAllSettings(false);
  settinsGlobal = Settings;
}

void LobbySettings::OpenSettings() {
  platform::SetActive(SettingsWindow, true);
  ReloadAllSettings(false);
}

void LobbySettings::OpenSinglePlayerSettings() { ReloadAllSettings(true); }

void LobbySettings::CloseSettings() {
  platform::SetActive(SettingsWindow, false);
  if (ServerLobbyUi* room = GetComponent<ServerLobbyUi>()) platform::SetActive(room->MapInfo, true);
}
