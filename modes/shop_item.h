// One article of the Siege shop's catalogue and the catalogue itself, both authored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ShopItem {
  // Also the index of the tab that lists the item.
  enum class ShopItemType { Weapon = 0, Gear = 1 };

  // A weapon's name in the weapon table, or the gear's name ("medkit" or "building materials").
  std::string name;
  std::string Icon;
  std::int32_t cost = 0;
  ShopItemType Type = ShopItemType::Weapon;
  // Price of one ammunition purchase for an owned weapon; 0 sells none.
  std::int32_t ammunitionCost = 0;
  // Rounds per ammunition purchase; for "building materials" the uses given to the building hammer.
  std::int32_t ammunitionCount = 0;
  // A text key, shown localised.
  std::string Description;
};

struct SiegeShopData {
  // In display order.
  std::vector<ShopItem> ShopItems;
};
