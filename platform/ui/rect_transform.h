// The layout rectangle of a UI object: anchors in its parent's rectangle, a pivot, a position
// relative to the anchors and a size added to the anchors' span. Lengths are canvas units, which
// the root canvas's scale factor turns into screen pixels. The object's rotation and scale are not
// part of the UI layout.
#pragma once

#include "platform/base/math.h"
#include "platform/object/component.h"
#include "platform/ui/rect.h"

namespace platform {

class Canvas;

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // Corners relative to the anchors' corners.
  Vector2 OffsetMin() const;
  Vector2 OffsetMax() const;
  void SetOffsetMin(Vector2 offset);
  void SetOffsetMax(Vector2 offset);
  // Fills the parent, less the given insets.
  void Stretch(Vector2 offsetMin = {0, 0}, Vector2 offsetMax = {0, 0});

  // In canvas units, from the root canvas's lower-left corner. A root canvas covers the screen.
  Rect CanvasRect() const;
  // This rectangle inside a parent rectangle given in the same units.
  Rect RectIn(const Rect& parent) const;
  // The rectangle relative to the pivot, in canvas units.
  Rect LocalRect() const;
  Rect ScreenRect() const;
  bool ContainsScreenPoint(Vector2 screen) const { return ScreenRect().Contains(screen); }
  // Between screen pixels and points relative to the pivot in canvas units.
  Vector2 ScreenToLocal(Vector2 screen) const;
  Vector2 LocalToScreen(Vector2 local) const;

  // The outermost canvas above or on this object, or none.
  Canvas* RootCanvas() const;
  float ScaleFactor() const;

 private:
  Rect ParentCanvasRect() const;
};

}  // namespace platform
