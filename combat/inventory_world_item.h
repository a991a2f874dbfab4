// A weapon lying in the world (a network object placed in a scene or spawned by the host): the look
// ray offers it, and picking it up adds it to the local inventory and asks the host to remove it.
#pragma once

#include <cstdint>
#include <string>

#include "combat/weapon_data.h"
#include "platform/net/network_behaviour.h"

class InventoryWorldItem : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kPickupNetCall = 1509160500u;
  // The layer the look ray finds items on.
  static constexpr int kItemLayer = 15;

  // The name of a weapon-table row.
  std::string ItemName;
  bool Disappear = true;
  // The row's full counts; else Ammo and ReserveAmmo below.
  bool DefaultAmmo = true;
  std::int32_t Ammo = 0;
  std::int32_t ReserveAmmo = 0;

  InventoryWorldItem();

  void PickUp();
  // The first row of the local weapon table with that name, or none.
  static WeaponData* GetWeapon(const std::string& name);
  void PickupNet_ServerRpc();

  void Awake() override;

 private:
  void PickupNetReceived();
};
