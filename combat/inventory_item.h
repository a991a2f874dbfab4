// One carried weapon with its ammunition. The row is shared with the weapon table, never copied.
#pragma once

#include <cstdint>

#include "combat/weapon_data.h"

struct InventoryItem {
  InventoryItem(::WeaponData* weaponData, std::int32_t ammo, std::int32_t reserve)
      : WeaponData(weaponData), Ammo(ammo), ReserveAmmo(reserve) {}

  ::WeaponData* WeaponData;
  // Rounds in the magazine; uses left for throwables and the building hammer.
  std::int32_t Ammo = 0;
  std::int32_t ReserveAmmo = 0;
};
