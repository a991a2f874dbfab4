// One carried weapon with its ammunition.
#pragma once

#include <cstdint>

#include "combat/weapon_data.h"

struct InventoryItem {
  ::WeaponData WeaponData;
  std::int32_t Ammo = 0;
  std::int32_t ReserveAmmo = 0;
};
