/*
 * Copies a player's data into a scoreboard row and decides the host-only parts once, in Setup;
 * UpdateInfo refreshes the labels from that copy, and Kick tests the host role again.
 */
#include "core/player_statistic.h"

#include <string>

#include "core/networking.h"
#include "platform/object/game_object.h"

void PlayerStatistic::Setup(const PlayerData& pd) {
  data = pd;
  UpdateInfo();
  platform::SetActive(KickButton, Networking::isHost() && data.Id != Networking::serverId());
  platform::SetActive(OnwerImg, data.Id == Networking::serverId());
}

void PlayerStatistic::UpdateInfo() {
  if (Name) Name->text = data.GetName();
  if (Kills) Kills->text = std::to_string(data.kills);
  if (Deaths) Deaths->text = std::to_string(data.deaths);
}

void PlayerStatistic::Kick() {
  if (Networking::isHost()) Networking::KickPlayer(data.Id);
}
