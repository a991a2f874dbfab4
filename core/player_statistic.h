// One row of the scoreboard, made from "Ui/PlayerStats": a player's name, kills and deaths, the
// host's mark on the host's row and, for the host, a kick button on everybody else's.
#pragma once

#include "core/player_data.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/ui/text.h"

class PlayerStatistic : public platform::Behaviour {
 public:
  PlayerData data;
  platform::Ref<platform::Text> Name;
  platform::Ref<platform::Text> Kills;
  platform::Ref<platform::Text> Deaths;
  platform::Ref<platform::GameObject> KickButton;
  platform::Ref<platform::GameObject> OnwerImg;

  void Setup(const PlayerData& pd);
  void UpdateInfo();
  // On the host only: kicks the row's player.
  void Kick();
};
