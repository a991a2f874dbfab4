// Where every drawn graphic of the root canvases is on the screen, worked out in one walk down the
// hierarchy: what pointers are tested against during a frame and what the painter draws.
#pragma once

#include <optional>
#include <vector>

#include "platform/object/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

namespace platform {

class Canvas;

struct DrawnGraphic {
  Ref<Graphic> graphic;
  Rect screen;                // pixels
  std::optional<Rect> clip;   // the masks above it, intersected
  float scale = 1;            // pixels per canvas unit
};

class CanvasSnapshot {
 public:
  // Root canvases from the bottom of the drawing order to the top.
  static CanvasSnapshot Take(const std::vector<Canvas*>& roots);

  // In drawing order: later ones are on top.
  const std::vector<DrawnGraphic>& Graphics() const { return graphics_; }
  // The topmost live raycast target under a screen point, or none.
  GameObject* Hit(Vector2 screen) const;

 private:
  void Walk(Transform& t, Rect parent, float scale, std::optional<Rect> clip);
  std::vector<DrawnGraphic> graphics_;
};

}  // namespace platform
