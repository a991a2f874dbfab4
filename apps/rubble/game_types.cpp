#include "apps/rubble/game_types.h"

#include "combat/combat_types.h"
#include "core/core_types.h"
#include "frontend/frontend_types.h"
#include "modes/modes_types.h"
#include "world/world_types.h"

void RegisterGameTypes(platform::TypeRegistry& registry) {
  RegisterCoreTypes(registry);
  RegisterCombatTypes(registry);
  RegisterWorldTypes(registry);
  RegisterModesTypes(registry);
  RegisterFrontendTypes(registry);
}
