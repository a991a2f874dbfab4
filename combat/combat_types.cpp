#include "combat/combat_types.h"

#include "combat/damagable.h"
#include "combat/helicopter.h"
#include "combat/player_inventory.h"
#include "combat/vehicle.h"
#include "combat/vehicle_ui.h"
#include "combat/weapon_controller.h"
#include "combat/weapon_recoil.h"
#include "platform/object/type_registry.h"

void RegisterCombatTypes(platform::TypeRegistry& registry) {
  RUBBLE_COMPONENT(registry, Damagable, DamagedByFire, OnlyDirectDamage, IgnoreDestructionDamage, damageSound);
  RUBBLE_COMPONENT(registry, Vehicle, Camera, ExitPos, ResupplyButton, Crosshair, RotateButtons, ShootButton);
  RUBBLE_COMPONENT(registry, VehicleUi, ResupplyButton, Crosshair, RotateButtons, ShootButton, LeftShootButton);
  registry.Component<Helicopter>("Helicopter");
  RUBBLE_RECORD(registry, WeaponData, name);
  RUBBLE_RECORD(registry, WeaponRecoil, X, Y, Z, PosZ, Snap, ReturnSpeed);
  RUBBLE_COMPONENT(registry, WeaponController, weapons, flatAudioSource);
  registry.Component<PlayerInventory>("PlayerInventory");
}
