/*
 * Answers size and scale questions for a canvas and keeps it listed with the world's UI system
 * while enabled. Screen canvases derive their size from the screen, world canvases from their own
 * rectangle.
 */
#include "platform/ui/canvas.h"

#include "platform/object/world.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace platform {

UiSystem& Canvas::System() const { return GetWorld().GetSystem<UiSystem>(); }

bool Canvas::IsRootCanvas() const {
  for (const Transform* t = transform().Parent(); t; t = t->Parent()) {
    if (t->gameObject().GetComponent<Canvas>()) return false;
  }
  return true;
}

float Canvas::ScaleFactor() const {
  if (IsWorldSpace()) return 1.0f;
  const CanvasScaler* scaler = GetComponent<CanvasScaler>();
  // Looks at this object alone, not at canvases above it.
  return scaler ? scaler->FactorFor(ScreenSize()) : 1.0f;
}

Vector2 Canvas::ScreenSize() const { return System().ScreenSize(); }

Vector2 Canvas::Size() const {
  if (IsWorldSpace()) {
    const RectTransform* rect = GetComponent<RectTransform>();
    return rect ? rect->sizeDelta : Vector2(0);
  }
  // A 1920x1080 screen at a factor of 2 gives 960x540 units.
  return ScreenSize() / ScaleFactor();
}

void Canvas::ForceUpdateCanvases() {
  // Does nothing when no world is current.
  if (World* world = World::Current()) world->GetSystem<UiSystem>().UpdateLayout();
}

void Canvas::OnEnable() { System().AddCanvas(*this); }

void Canvas::OnDisable() { System().RemoveCanvas(*this); }

}  // namespace platform
