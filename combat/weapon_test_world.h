// The local player's rig from its template with its real weapon table, in a headless world with a
// destruction manager, for the tests of the weapon rig and the inventory. `Probe` places a box that
// counts its hits: ray damage comes with radius 0, structure damage asked at its place with the
// weapon's radius.
#pragma once

#include <string>
#include <vector>

#include "combat/damagable.h"
#include "core/player_test_world.h"
#include "platform/anim/animator.h"
#include "platform/object/content.h"
#include "platform/ui/text.h"
#include "world/destruction_manager.h"

class WeaponTestWorld : public PlayerTestWorld {
 public:
  struct Probe {
    std::vector<DamageData> hits;
    int Rays() const { return Count(true); }
    int AreaHits() const { return Count(false); }

   private:
    int Count(bool ray) const {
      int n = 0;
      for (const DamageData& hit : hits) n += (hit.radius == 0) == ray ? 1 : 0;
      return n;
    }
  };

  explicit WeaponTestWorld(bool withHud = true) : PlayerTestWorld(true, withHud) {
    platform::Content::Instantiate(World(), "World/DestructionManager");
    AddPlayer();
    Inventory().AmmoText = &World().CreateGameObject("AmmoText").AddComponent<platform::Text>();
    Frames(1);
  }

  WeaponController& Rig() const { return *WeaponController::instance.Get(); }
  PlayerInventory& Inventory() const { return *PlayerInventory::instance.Get(); }
  platform::Animator& HandAnim() const { return *Rig().HandAnim; }
  platform::Transform& View() const { return Camera().transform(); }

  // Puts the named carried weapon in hands, or carries it first.
  InventoryItem& Select(const std::string& name) {
    PlayerInventory& inventory = Inventory();
    if (!inventory.HasItem(name)) inventory.GiveItem(name);
    for (std::size_t i = 0; i < inventory.items.size(); ++i) {
      if (inventory.items[i]->WeaponData->name == name) inventory.SelectWeapon(static_cast<std::int32_t>(i), false);
    }
    return *inventory.WeaponInHands;
  }
  // The hands at rest in the weapon's ready state, long past the draw.
  void Ready() { HandAnim().Play(Inventory().GetWeaponInHands() + "Take", 3); }

  // A box of `size` at `centre` that records every hit it takes.
  Probe& AddProbe(platform::Vector3 centre, platform::Vector3 size = {4, 4, 0.2f}, const char* tag = "Untagged") {
    platform::GameObject& box = Block("Probe", centre, size);
    box.SetTag(tag);
    Damagable& target = box.AddComponent<Damagable>();
    target.OnlyDirectDamage = false;
    probes_.push_back(std::make_unique<Probe>());
    Probe* probe = probes_.back().get();
    target.onDamaged.Subscribe([probe](const DamageData& d) { probe->hits.push_back(d); });
    return *probe;
  }

 private:
  std::vector<std::unique_ptr<Probe>> probes_;
};
