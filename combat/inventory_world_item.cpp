/*
 * Gives a lying weapon to the local inventory and then has the item removed. PickUp adds the entry
 * first and asks for the removal afterwards, so an item that can't be taken stays where it is.
 */
#include "combat/inventory_world_item.h"

#include <memory>

#include "combat/player_inventory.h"
#include "combat/weapon_controller.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

InventoryWorldItem::InventoryWorldItem() {
  RegisterServerRpc(kPickupNetCall, &InventoryWorldItem::PickupNetReceived);
}

WeaponData* InventoryWorldItem::GetWeapon(const std::string& name) {
  WeaponController* rig = WeaponController::instance.Get().Get();
  return rig ? rig->GetWeaponData(name) : nullptr;
}

void InventoryWorldItem::PickUp() {
  WeaponData* row = GetWeapon(ItemName);
  PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  // An unknown row, no inventory or a weapon already carried ends the pick-up before the removal
  // is requested.
  if (!row || !inventory || inventory->HasItem(ItemName)) return;
  const std::int32_t ammo = DefaultAmmo ? row->MaxAmmo : Ammo;
  const std::int32_t reserve = DefaultAmmo ? row->StartReserveAmmo : ReserveAmmo;
  inventory->items.push_back(std::make_shared<InventoryItem>(row, ammo, reserve));
  PickupNet_ServerRpc();
}

void InventoryWorldItem::PickupNet_ServerRpc() {
  // An item that isn't spawned on the network can't send the call, so it is removed directly.
  if (IsSpawned()) {
    SendServerRpc(kPickupNetCall);
  } else {
    PickupNetReceived();
  }
}

void InventoryWorldItem::PickupNetReceived() { GetWorld().Destroy(gameObject()); }

// The tag and the layer are what the look ray recognises an item by.
void InventoryWorldItem::Awake() {
  gameObject().SetTag("Item");
  gameObject().SetLayer(kItemLayer);
}
