#include "modes/lobby_settings.h"

#include "platform/base/text.h"

std::int32_t LobbySettings::GetSetting(std::string_view name) {
  const std::shared_ptr<SettingList>& list = settinsGlobal.Get();
  if (!list) return -1;
  const std::string wanted = platform::text::ToLower(name);
  for (const LobbySetting& setting : *list) {
    if (platform::text::ToLower(setting.SettingName) == wanted) return setting.Choice;
  }
  return -1;
}

void LobbySettings::newPlayer(std::uint64_t) {}

void LobbySettings::ReloadAllSettings(bool) {}
