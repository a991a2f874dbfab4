#include "combat/player_inventory.h"

void PlayerInventory::SelectWeapon(std::int32_t, bool) {}

void PlayerInventory::Awake() { instance = this; }
