// The local player's carried weapons. Only the weapon in hands, its ammunition read-out and the calls
// the local player and the HUD make exist so far.
#pragma once

#include <cstdint>
#include <optional>

#include "combat/inventory_item.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/ui/text.h"

class PlayerInventory : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<PlayerInventory>> instance;

  // None while nothing is carried.
  std::optional<InventoryItem> WeaponInHands;
  // The HUD's ammunition counter, handed over when the HUD is created.
  platform::Ref<platform::Text> AmmoText;

  // Puts the carried item at `index` in hands; the carried items arrive with the inventory itself.
  void SelectWeapon(std::int32_t index, bool next);
  // The HUD's weapon strip and resupply button; they act once weapons are carried.
  void SelectNextWeapon() {}
  void SelectPreviousWeapon() {}
  void Resupply() {}

  void Awake() override;
};
