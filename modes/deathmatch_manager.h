// Deathmatch beside the mode controller: on the host a budget of bots, spawned at the match start
// and one per tick of a fixed cadence after that; on every peer the local player begins dead, each
// death opens the weapon choice, and a respawn turns the choice into the player's inventory.
#pragma once

#include <cstdint>

#include "platform/base/event.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/time/routine.h"

class DeathmatchManager : public platform::Behaviour {
 public:
  static constexpr const char* kBotTemplate = "Ai/Bot_pvp";

  static inline platform::PeerLocal<platform::Ref<DeathmatchManager>> instance;

  bool botsEnabled = false;
  // Bots that may still be spawned: one less per spawn, one more per bot death while bots are on.
  std::int32_t BotBudget = 5;
  // Whole seconds between spawn attempts.
  std::int32_t botRespawnTime = 3;

  // Host: one bot at a spawn point, while the budget lasts.
  void SpawnBot();
  // Host: a bot died; its place goes back to the budget while bots are on.
  void BotDied();
  // The local player, after a respawn: the chosen primary and secondary become his inventory.
  void SetLoadout();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void PlayerDied();
  void ReadBotOptions();
  platform::Routine BeginDead();
  platform::Routine SpawnBots();

  platform::Subscription deathSubscription_ = 0;
};
