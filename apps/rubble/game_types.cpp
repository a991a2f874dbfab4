/*
 * Gathers the subsystems' registration calls into one function, and adds a wrapper that runs it
 * once, after the platform's own types.
 */
#include "apps/rubble/game_types.h"

#include "ads/ads_types.h"
#include "combat/combat_types.h"
#include "core/core_types.h"
#include "frontend/frontend_types.h"
#include "modes/modes_types.h"
#include "platform/app/platform_types.h"
#include "platform/object/type_registry.h"
#include "world/world_types.h"

void RegisterGameTypes(platform::TypeRegistry& registry) {
  RegisterCoreTypes(registry);
  RegisterCombatTypes(registry);
  RegisterWorldTypes(registry);
  RegisterModesTypes(registry);
  RegisterFrontendTypes(registry);
  RegisterAdsTypes(registry);
}

void RegisterAllTypesOnce() {
  // C++ runs a local static's initialiser once, even when threads arrive together.
  // RegisterGameTypes called directly bypasses this guard.
  static const bool registered = [] {
    platform::TypeRegistry& registry = platform::TypeRegistry::Instance();
    platform::RegisterPlatformTypes(registry);
    RegisterGameTypes(registry);
    return true;
  }();
  (void)registered;
}
