// The DeathmatchTest scene in a single-player session, opened in a mode with match options, on a
// fake clock of 1/50 s frames and a seeded random source; and bots and scripted targets to put in it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "combat/damagable.h"
#include "core/network_player.h"
#include "core/human_ragdoll.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/settings_manager.h"
#include "core/ui_buttons.h"
#include "modes/ai_base.h"
#include "modes/ai_target.h"
#include "modes/ai_weapons.h"
#include "modes/deathmatch_manager.h"
#include "modes/deathmatch_weapon_selection.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "modes/pvp_bot_ai.h"
#include "platform/base/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"

using Options = std::vector<std::pair<std::string, int>>;

// "Bots" on, with the chosen indices of the bot count and the seconds between spawn ticks.
inline Options BotsOn(int numberIndex, int respawnIndex = 0) {
  return {{"Bots", 0}, {"Number of bots", numberIndex}, {"Bot respawn time", respawnIndex}};
}

class DeathmatchWorld {
 public:
  static constexpr float kFrame = 0.02f;

  explicit DeathmatchWorld(const Options& options, GamemodeManager::Gamemode mode = GamemodeManager::Gamemode::Deathmatch,
                           float bodyDespawnTime = 0)
      : scope_(world_) {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
    platform::Log::SetEcho(false);
    world_.GetRandom().Seed(32);
    GamemodeManager::CurrentGamemode = mode;
    auto list = std::make_shared<LobbySettings::SettingList>();
    for (const auto& [name, choice] : options) {
      LobbySetting setting;
      setting.SettingName = name;
      setting.Choice = choice;
      list->push_back(setting);
    }
    LobbySettings::settinsGlobal = list;
    started_ = StartSinglePlayerSession(world_);
    world_.LoadScene("DeathmatchTest");
    Frames(3);
    // After the scene's settings screen has applied the stored choice.
    SettingsManager::BodyDespawnTime = bodyDespawnTime;
  }
  ~DeathmatchWorld() { platform::Log::SetEcho(true); }

  bool Started() const { return started_; }
  platform::World& World() { return world_; }
  void Frames(int count) { world_.StepFrames(count, kFrame); }
  void Seconds(float seconds) { world_.StepSeconds(seconds, kFrame); }

  DeathmatchManager& Manager() const { return *DeathmatchManager::instance.Get(); }
  PlayerController& Player() const { return *PlayerController::instance.Get(); }
  UiButtons& Hud() const { return *UiButtons::instance.Get(); }
  DeathmatchWeaponSelection* Window() const { return DeathmatchWeaponSelection::instance.Get().Get(); }

  std::vector<PvPBotAi*> Bots() const {
    std::vector<PvPBotAi*> bots;
    for (const auto& ai : AiBase::AllAis.Get()) {
      PvPBotAi* bot = ai ? ai->GetComponent<PvPBotAi>() : nullptr;
      if (bot && !bot->died) bots.push_back(bot);
    }
    return bots;
  }
  int Bodies() const { return static_cast<int>(world_.FindObjectsOfType<HumanRagdoll>().size()); }

  // A bot spawned at `feet`, facing +X, holding its first weapon row (the pistol, range 12 m).
  PvPBotAi& Bot(platform::Vector3 feet) {
    platform::GameObject* bot =
        platform::Content::Instantiate(DeathmatchManager::kBotTemplate, feet, platform::Euler(0, 90, 0));
    bot->GetComponent<platform::NavAgent>()->Warp(feet);
    bot->GetComponent<platform::NetworkObject>()->Spawn();
    bot->GetComponent<AiWeapons>()->SwitchWeapon(0);
    return *bot->GetComponent<PvPBotAi>();
  }
  // A box that the AI may aim at, standing at `feet`; with `player` a living player's avatar.
  AiTarget& Target(platform::Vector3 feet, bool player) {
    platform::GameObject& box = world_.CreateGameObject(player ? "PlayerTarget" : "Target");
    {
      platform::World::BuildScope build(world_);
      box.transform().SetPosition(feet + platform::Vector3(0, 0.9f, 0));
      box.AddComponent<platform::BoxCollider>().size = {0.6f, 1.8f, 0.6f};
      if (player) box.AddComponent<NetworkPlayer>();
      box.AddComponent<AiTarget>().IsPlayer = player;
    }
    world_.Activate(box);
    return *box.GetComponent<AiTarget>();
  }
  // A hit of `force` on the bot, on the host, credited to `killer`.
  static void Hit(PvPBotAi& bot, float force, NetworkPlayer* killer = nullptr, const char* tag = "") {
    DamageData data(platform::RaycastHit(), 0, force, nullptr, killer, std::string(tag), DamageData::DamageType::Default);
    bot.GetComponent<Damagable>()->Damage(data);
  }

 private:
  platform::World world_{"deathmatch"};
  platform::World::Scope scope_;
  bool started_ = false;
};
