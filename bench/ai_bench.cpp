// AI soldiers on a host in the DestructionTest level with its structures and a navigation mesh over
// it: N soldiers from the operator's template in a ring around four player targets.
// BM_AiPerception: one frame of nearest-target searches, players only and every target.
// BM_AiHostFrame: whole host frames while every soldier walks back and forth between the ring and
// the players, looks at what it sees (or where it goes), searches every frame and shoots on sight;
// 0 soldiers gives the level's own frame.
// BM_DeathmatchHostFrame: whole host frames of a Deathmatch match with its bots.
// BM_SiegeHostFrame: whole host frames of a Siege with its operators and one breacher.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "apps/rubble/single_player_start.h"
#include "bench/bench_types.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "modes/ai_base.h"
#include "modes/ai_target.h"
#include "modes/ai_wall.h"
#include "modes/ai_weapons.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "modes/siege_manager.h"
#include "modes/siege_operator_ai.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_surface.h"
#include "platform/net/loopback_network.h"
#include "platform/net/loopback_transport.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/layers.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/sphere_collider.h"

namespace {

using platform::Vector3;

constexpr float kFrame = 0.02f;
const Vector3 kCentre(0, 0, -6);

struct AiLevel {
  explicit AiLevel(int agents) : world(std::make_unique<platform::World>("bench")), scope(*world) {
    RegisterBenchTypes();
    Networking::RunningSingleplayer = false;
    world->LoadScene("DestructionTest");
    world->StepFrames(1);
    auto& manager = world->CreateGameObject("NetworkManager").AddComponent<platform::NetworkManager>();
    manager.SetTransport(std::make_unique<platform::LoopbackTransport>(network, "host"));
    if (!manager.StartHost()) throw std::runtime_error("the host does not start");
    world->CreateGameObject("Navmesh").AddComponent<platform::NavSurface>().Build();
    for (int i = 0; i < 4; ++i) Player(kCentre + Vector3(static_cast<float>(i) * 2 - 3, 0, 0));
    for (int i = 0; i < agents; ++i) Soldier(6.2831853f * static_cast<float>(i) / static_cast<float>(agents));
    world->StepFrames(3, kFrame);
  }
  void Player(Vector3 feet) {
    platform::GameObject& avatar = world->CreateGameObject("Avatar");
    avatar.transform().SetPosition(feet + Vector3(0, 0.9f, 0));
    avatar.SetLayer(platform::Layers::NameToLayer("NetPlayer"));
    avatar.AddComponent<platform::BoxCollider>().size = {0.6f, 1.8f, 0.6f};
    avatar.AddComponent<NetworkPlayer>().WhenRespawned = -100;
    avatar.AddComponent<AiTarget>().IsPlayer = true;
  }
  // A soldier on the ring at `angle`, carrying a rifle, that walks between the ring and 8 m from the
  // players' centre.
  void Soldier(float angle) {
    const Vector3 along(std::sin(angle), 0, std::cos(angle));
    platform::GameObject* soldier = platform::Content::Instantiate("Ai/SiegeOperator", kCentre + along * 18.0f, platform::Identity());
    if (!soldier) throw std::runtime_error("no soldier template");
    soldier->transform().LookAt(kCentre);
    // The benchmark drives the soldier itself.
    soldier->GetComponent<SiegeOperatorAi>()->SetEnabled(false);
    soldier->GetComponent<platform::NetworkObject>()->Spawn();
    soldier->GetComponent<AiWeapons>()->SwitchWeapon_ClientRpc("Rifle");
    walks.push_back({soldier->GetComponent<AiBase>(), {kCentre + along * 18.0f, kCentre + along * 8.0f}, 1});
  }

  struct Walk {
    platform::Ref<AiBase> ai;
    Vector3 ends[2];
    int heading;
  };
  struct Seen {
    bool player = false, shot = false;
  };
  // What a controller does with its soldier in one frame.
  static Seen Drive(Walk& walk) {
    AiBase& ai = *walk.ai;
    const Vector3 goal = walk.ends[walk.heading];
    if (platform::Distance(ai.transform().Position(), goal) < 1) walk.heading = 1 - walk.heading;
    ai.SetDefaultSpeed();
    ai.SetDestination(walk.ends[walk.heading]);
    AiTarget* target = ai.GetNearestVisibleTarget(true);
    ai.LookAt(target ? target->GetPoint() : walk.ends[walk.heading] + Vector3(0, 1.5f, 0));
    if (!target) return {};
    AiWeapons& weapons = *ai.GetComponent<AiWeapons>();
    const float countdown = weapons.WeaponInterval;
    weapons.TryShootWeapon(*target, 1, false);
    return {true, weapons.WeaponInterval > countdown};
  }

  platform::LoopbackNetwork network;
  std::unique_ptr<platform::World> world;
  platform::World::Scope scope;
  std::vector<Walk> walks;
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

void BM_AiHostFrame(benchmark::State& state) {
  AiLevel level(static_cast<int>(state.range(0)));
  int seeing = 0, shots = 0;
  double walking = 0;
  for (auto _ : state) {
    for (AiLevel::Walk& walk : level.walks) {
      const AiLevel::Seen seen = AiLevel::Drive(walk);
      seeing += seen.player ? 1 : 0;
      shots += seen.shot ? 1 : 0;
    }
    level.world->Step(kFrame);
    for (const AiLevel::Walk& walk : level.walks) walking += platform::Magnitude(walk.ai->nma->Velocity()) > 0.5f ? 1 : 0;
  }
  state.counters["agents"] = static_cast<double>(level.walks.size());
  state.counters["seeing"] = benchmark::Counter(seeing, benchmark::Counter::kAvgIterations);
  state.counters["walking"] = benchmark::Counter(walking, benchmark::Counter::kAvgIterations);
  state.counters["shots"] = benchmark::Counter(shots, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AiHostFrame)->Arg(0)->Arg(10)->Arg(20)->ArgName("agents")->Unit(benchmark::kMillisecond);

// A Deathmatch match on DeathmatchTest in a single-player session: N bots from the spawn routine
// roaming, perceiving every target and fighting, with navigation, among four players.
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

// A Siege on SiegeTest in a single-player session with N operators from the spawner, so the waves
// wait: they walk the navigation mesh, look for the player and the crate and fight, and the first
// of them tries a breach of the walls.
struct SiegeLevel {
  explicit SiegeLevel(int operators) : world(std::make_unique<platform::World>("bench")), scope(*world) {
    RegisterBenchTypes();
    GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Siege;
    LobbySetting difficulty;
    difficulty.SettingName = "difficulty";
    difficulty.Choice = 1;
    LobbySettings::settinsGlobal = std::make_shared<LobbySettings::SettingList>(LobbySettings::SettingList{difficulty});
    if (!StartSinglePlayerSession(*world)) throw std::runtime_error("no session");
    world->LoadScene("SiegeTest");
    world->StepFrames(2, kFrame);
    SiegeManager* siege = SiegeManager::instance.Get().Get();
    if (!siege) throw std::runtime_error("no siege");
    for (platform::GameObject* area : world->FindGameObjectsWithTag("OperatorSpawnpoint")) {
      siege->OperatorSpawns.emplace_back(area->GetComponent<platform::SphereCollider>());
    }
    for (int i = 0; i < operators; ++i) siege->SpawnOperator({1, {"Rifle"}});
    for (const platform::Ref<SiegeOperatorAi>& op : SiegeOperatorAi::Operators.Get()) op->WantToBreachAnyway = false;
    if (!SiegeOperatorAi::Operators->empty()) SiegeOperatorAi::Operators->front()->WantToBreachAnyway = true;
    world->StepFrames(3, kFrame);
  }
  std::unique_ptr<platform::World> world;
  platform::World::Scope scope;
};

void BM_SiegeHostFrame(benchmark::State& state) {
  SiegeLevel level(static_cast<int>(state.range(0)));
  double breaching = 0;
  for (auto _ : state) {
    level.world->Step(kFrame);
    for (const platform::Ref<SiegeOperatorAi>& op : SiegeOperatorAi::Operators.Get()) breaching += op && op->BreachPoint ? 1 : 0;
  }
  state.counters["operators"] = static_cast<double>(SiegeOperatorAi::Operators->size());
  state.counters["breaching"] = benchmark::Counter(breaching, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SiegeHostFrame)->Arg(20)->ArgName("operators")->Iterations(1500)->Unit(benchmark::kMillisecond);

// N AI walls of 4 segments in rows on a floor, each with a structure box standing in it, and a
// navigation mesh; one agent stands in front of the first row.
struct WallField {
  explicit WallField(int walls) : world(std::make_unique<platform::World>("bench")), scope(*world) {
    RegisterBenchTypes();
    Networking::RunningSingleplayer = true;
    platform::GameObject& floor = world->CreateGameObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<platform::BoxCollider>().size = {200, 1, 200};
    for (int i = 0; i < walls; ++i) {
      const Vector3 start(-60 + static_cast<float>(i % 20) * 6, 0, -40 + static_cast<float>(i / 20) * 6);
      platform::GameObject& box = world->CreateGameObject("Structure");
      box.SetTag("QuadTreeParent");
      box.transform().SetPosition(start + Vector3(1.2f, 1, 0));
      box.AddComponent<platform::BoxCollider>().size = {2.5f, 2, 0.4f};
      structures.push_back(&box);
      platform::GameObject* wall = platform::Content::Instantiate("Ai/AiWall");
      wall->transform().SetPosition(start + Vector3(1.2f, 1, 0));
      wall->transform().SetLocalScale({2.4f, 2, 0.4f});
    }
    world->CreateGameObject("Navmesh").AddComponent<platform::NavSurface>().Build();
    platform::GameObject& walker = world->CreateGameObject("Agent");
    walker.transform().SetPosition({0, 0, -46});
    agent = &walker.AddComponent<platform::NavAgent>();
    world->StepFrames(3, kFrame);
  }
  std::unique_ptr<platform::World> world;
  platform::World::Scope scope;
  std::vector<platform::GameObject*> structures;
  platform::NavAgent* agent = nullptr;
};

int CountLinks() {
  int links = 0;
  for (const platform::Ref<AiWall>& wall : AiWall::AllWalls.Get()) links += wall ? static_cast<int>(wall->WallHoles.size()) : 0;
  return links;
}

// The structures of the first `changed` walls taken away and put back in turn, and the walls in reach
// of them rescanned in one step, as after structure damage, so each rescan makes or removes all of
// their links: all walls changing is the worst case, one wall is a breach. The step is part of the time.
void BM_WallRescan(benchmark::State& state) {
  WallField field(static_cast<int>(state.range(0)));
  const auto changed = static_cast<std::size_t>(state.range(1));
  bool standing = true;
  int links = 0;
  for (auto _ : state) {
    standing = !standing;
    std::optional<platform::Bounds> area;
    for (std::size_t i = 0; i < changed && i < field.structures.size(); ++i) {
      field.structures[i]->SetActive(standing);
      const platform::Bounds box{field.structures[i]->transform().Position(), {2.5f, 2, 0.4f}};
      if (area) {
        area->Encapsulate(box);
      } else {
        area = box;
      }
    }
    if (area) AiWall::UpdateWallsAtPoints(*area);
    field.world->Step(kFrame);
    links = std::max(links, CountLinks());
  }
  state.counters["links"] = links;
}
BENCHMARK(BM_WallRescan)
    ->Args({50, 50})
    ->Args({200, 200})
    ->Args({200, 1})
    ->ArgNames({"walls", "changed"})
    ->Unit(benchmark::kMillisecond);

// One breach search over N fully blocked walls: one path per blocked segment.
void BM_BreachSearch(benchmark::State& state) {
  WallField field(static_cast<int>(state.range(0)));
  std::size_t blocked = 0;
  for (const platform::Ref<AiWall>& wall : AiWall::AllWalls.Get()) blocked += wall ? wall->BlockedPositions.size() : 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(AiWall::GetBreachingPointFromOutside(field.agent->transform().Position(), {0, 0, 0}, field.agent));
  }
  state.counters["paths"] = static_cast<double>(blocked);
}
BENCHMARK(BM_BreachSearch)->Arg(20)->Arg(100)->ArgName("walls")->Unit(benchmark::kMillisecond);

}  // namespace
