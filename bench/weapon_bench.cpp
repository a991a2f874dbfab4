// The weapon rig in the DestructionTest scene: one frame of the rig with its look ray, and one
// eight-pellet shotgun shot on the wall with the part of the structure damage done at once.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_types.h"
#include "combat/player_inventory.h"
#include "combat/weapon_controller.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "world/destruction_manager.h"

namespace {

struct Level {
  Level() : world(std::make_unique<platform::World>("bench")), scope(*world) {
    RegisterBenchTypes();
    Networking::RunningSingleplayer = true;
    world->LoadScene("DestructionTest");
    world->StepFrames(5);
  }
  WeaponController& Rig() const { return *WeaponController::instance.Get(); }
  // Puts the named weapon in hands with rounds to spare.
  void Hold(const char* name) const {
    PlayerInventory& inventory = *PlayerInventory::instance.Get();
    inventory.GiveItem(name);
    for (std::size_t i = 0; i < inventory.items.size(); ++i) {
      if (inventory.items[i]->WeaponData->name == name) inventory.SelectWeapon(static_cast<std::int32_t>(i), false);
    }
    inventory.WeaponInHands->Ammo = 1 << 30;
  }

  std::unique_ptr<platform::World> world;
  platform::World::Scope scope;
};

void BM_WeaponFrame(benchmark::State& state) {
  Level level;
  level.Hold("M1911");
  WeaponController& rig = level.Rig();
  for (auto _ : state) {
    rig.Update();
    benchmark::DoNotOptimize(rig.LookingAt);
  }
}
BENCHMARK(BM_WeaponFrame)->Unit(benchmark::kMicrosecond);

void BM_PelletShot(benchmark::State& state) {
  Level level;
  // Within the pellets' 7 m of the wall.
  PlayerController::instance.Get()->transform().SetPosition({0, 1.05f, -3});
  level.world->StepFrames(2);
  level.Hold("Shotgun");
  WeaponController& rig = level.Rig();
  for (auto _ : state) {
    rig.OnHit();
    state.PauseTiming();
    if (!DestructionManager::DestructionThreadBusy.Get()) state.SkipWithError("the pellets missed the wall");
    // Without frames between shots neither the damage rounds nor the shot's sounds would ever end.
    DestructionManager::DestructionThreadBusy = false;
    rig.audioSource->SetEnabled(false);
    rig.audioSource->SetEnabled(true);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PelletShot)->Unit(benchmark::kMillisecond);

}  // namespace
