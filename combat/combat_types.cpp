#include "combat/combat_types.h"

#include "combat/damagable.h"
#include "combat/vehicle.h"
#include "platform/object/type_registry.h"

void RegisterCombatTypes(platform::TypeRegistry& registry) {
  RUBBLE_COMPONENT(registry, Damagable, DamagedByFire, OnlyDirectDamage, IgnoreDestructionDamage, damageSound);
  registry.Component<Vehicle>("Vehicle");
}
