/*
 * Keeps a light on its world's Renderer list from enable to disable, skipping removal when that
 * system is not found.
 */
#include "platform/render/light.h"

#include "platform/object/world.h"
#include "platform/render/renderer.h"

namespace platform {

void Light::OnEnable() { GetWorld().GetSystem<Renderer>().Add(*this); }
void Light::OnDisable() {
  if (auto* r = GetWorld().FindSystem<Renderer>()) r->Remove(*this);
}

}  // namespace platform
