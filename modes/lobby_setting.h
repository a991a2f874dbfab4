// One match option as authored: its name, the selected choice, the modes and maps it is shown for,
// and its choice texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LobbySetting {
  enum class LobbySettingCustomMapBehaviour { none = 0, onlyOnCustomMap = 1 };

  std::string SettingName;
  // Index into `Choices` of the selected choice.
  std::int32_t Choice = 0;
  // When not -1, `Choice` returns to it each time the rows are rebuilt.
  std::int32_t PcChoiceOverride = -1;
  // Lower-case mode names the option is shown in.
  std::vector<std::string> Gamemodes{"Demolition", "Siege", "Building"};
  std::vector<std::string> Choices;
  std::string Description;
  LobbySettingCustomMapBehaviour CustomMapBehaviour = LobbySettingCustomMapBehaviour::none;
};
