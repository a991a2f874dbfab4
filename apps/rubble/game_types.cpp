#include "apps/rubble/game_types.h"

#include "core/core_types.h"
#include "frontend/frontend_types.h"
#include "modes/modes_types.h"

void RegisterGameTypes(platform::TypeRegistry& registry) {
  RegisterCoreTypes(registry);
  RegisterModesTypes(registry);
  RegisterFrontendTypes(registry);
}
