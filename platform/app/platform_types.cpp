/*
 * Passes one registry to the registration function of each area included here, adding their
 * components to it. Application::Run calls this before the first scene loads; a new area needs its
 * own call here.
 */
#include "platform/app/platform_types.h"

#include "platform/anim/anim_types.h"
#include "platform/audio/audio_types.h"
#include "platform/fx/fx_types.h"
#include "platform/nav/nav_types.h"
#include "platform/net/net_components.h"
#include "platform/physics/physics_types.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"

namespace platform {

void RegisterPlatformTypes(TypeRegistry& registry) {
  RegisterPhysicsTypes(registry);
  RegisterRenderTypes(registry);
  RegisterUiTypes(registry);
  RegisterAudioTypes(registry);
  RegisterAnimTypes(registry);
  RegisterFxTypes(registry);
  RegisterNavTypes(registry);
  RegisterNetComponents(registry);
}

}  // namespace platform
