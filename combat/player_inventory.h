// The local player's carried weapons. Only the weapon in hands and the selection call the local
// player needs exist so far.
#pragma once

#include <cstdint>
#include <optional>

#include "combat/inventory_item.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class PlayerInventory : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<PlayerInventory>> instance;

  // None while nothing is carried.
  std::optional<InventoryItem> WeaponInHands;

  // Puts the carried item at `index` in hands; the carried items arrive with the inventory itself.
  void SelectWeapon(std::int32_t index, bool next);

  void Awake() override;
};
