/*
 * Bloom and colour adjustment volumes add themselves to the world's Renderer when enabled and
 * remove themselves when disabled, if the world still has one.
 */
#include "platform/render/post_effects.h"

#include "platform/object/world.h"
#include "platform/render/renderer.h"

namespace platform {

void Bloom::OnEnable() { GetWorld().GetSystem<Renderer>().Add(*this); }
void Bloom::OnDisable() {
  if (auto* r = GetWorld().FindSystem<Renderer>()) r->Remove(*this);
}

void ColorAdjustments::OnEnable() { GetWorld().GetSystem<Renderer>().Add(*this); }
void ColorAdjustments::OnDisable() {
  if (auto* r = GetWorld().FindSystem<Renderer>()) r->Remove(*this);
}

}  // namespace platform
