// AI perception in the DestructionTest level with its structures: N soldiers from the operator's
// template in a ring around four player targets, one frame of nearest-target searches, players only
// and every target.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "bench/bench_types.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "modes/ai_base.h"
#include "modes/ai_target.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/layers.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"

namespace {

struct AiLevel {
  explicit AiLevel(int agents) : world(std::make_unique<platform::World>("bench")), scope(*world) {
    RegisterBenchTypes();
    Networking::RunningSingleplayer = true;
    world->LoadScene("DestructionTest");
    world->StepFrames(1);
    for (int i = 0; i < 4; ++i) Player({static_cast<float>(i) * 2 - 3, 0, -6});
    for (int i = 0; i < agents; ++i) {
      const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(agents);
      const platform::Vector3 at(18 * std::sin(angle), 0, -6 + 18 * std::cos(angle));
      platform::GameObject* soldier = platform::Content::Instantiate("Ai/SiegeOperator", at, platform::Identity());
      if (!soldier) throw std::runtime_error("no soldier template");
      soldier->transform().LookAt({0, 0, -6});
    }
    world->StepFrames(3);
  }
  void Player(platform::Vector3 feet) {
    platform::GameObject& avatar = world->CreateGameObject("Avatar");
    avatar.transform().SetPosition(feet + platform::Vector3(0, 0.9f, 0));
    avatar.SetLayer(platform::Layers::NameToLayer("NetPlayer"));
    avatar.AddComponent<platform::BoxCollider>().size = {0.6f, 1.8f, 0.6f};
    avatar.AddComponent<NetworkPlayer>().WhenRespawned = -100;
    avatar.AddComponent<AiTarget>().IsPlayer = true;
  }

  std::unique_ptr<platform::World> world;
  platform::World::Scope scope;
};

void BM_AiPerception(benchmark::State& state) {
  AiLevel level(static_cast<int>(state.range(0)));
  const bool onlyPlayer = state.range(1) != 0;
  int seen = 0;
  for (auto _ : state) {
    for (const platform::Ref<AiBase>& ai : AiBase::AllAis.Get()) seen += ai->GetNearestVisibleTarget(onlyPlayer) ? 1 : 0;
  }
  state.counters["agents"] = static_cast<double>(AiBase::AllAis->size());
  state.counters["seen"] = benchmark::Counter(seen, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AiPerception)->ArgsProduct({{5, 20, 40}, {1, 0}})->ArgNames({"agents", "onlyPlayer"})->Unit(benchmark::kMicrosecond);

}  // namespace

// One host frame of a Deathmatch match on DeathmatchTest in a single-player session: N bots from the
// spawn routine roaming, perceiving every target and fighting, with navigation, among four players.
#include "apps/rubble/single_player_start.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"

namespace {

struct DeathmatchLevel {
  explicit DeathmatchLevel(int bots) : world(std::make_unique<platform::World>("bench")), scope(*world) {
    RegisterBenchTypes();
    GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Deathmatch;
    auto options = std::make_shared<LobbySettings::SettingList>();
    for (const auto& [name, choice] : {std::pair{"Bots", 0}, {"Number of bots", bots - 1}, {"difficulty", 1}}) {
      LobbySetting setting;
      setting.SettingName = name;
      setting.Choice = choice;
      options->push_back(setting);
    }
    LobbySettings::settinsGlobal = options;
    if (!StartSinglePlayerSession(*world)) throw std::runtime_error("no session");
    world->LoadScene("DeathmatchTest");
    world->StepFrames(2);
    for (const platform::Vector3 feet : {platform::Vector3(-4, 0, -4), {4, 0, 4}, {-4, 0, 4}, {4, 0, -4}}) {
      platform::GameObject& avatar = world->CreateGameObject("Avatar");
      avatar.transform().SetPosition(feet + platform::Vector3(0, 0.9f, 0));
      avatar.SetLayer(platform::Layers::NameToLayer("NetPlayer"));
      avatar.AddComponent<platform::BoxCollider>().size = {0.6f, 1.8f, 0.6f};
      avatar.AddComponent<NetworkPlayer>().WhenRespawned = -100;
      avatar.AddComponent<AiTarget>().IsPlayer = true;
    }
    world->StepFrames(30);
  }
  std::unique_ptr<platform::World> world;
  platform::World::Scope scope;
};

void BM_DeathmatchHostFrame(benchmark::State& state) {
  DeathmatchLevel level(static_cast<int>(state.range(0)));
  for (auto _ : state) level.world->Step(1.0f / 60.0f);
  state.counters["agents"] = static_cast<double>(AiBase::AllAis->size());
}
BENCHMARK(BM_DeathmatchHostFrame)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
