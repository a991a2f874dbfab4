/*
 * Resolves anchors, pivot and offsets into rectangles by recursion: CanvasRect asks the parent for
 * its rectangle and places this one in it, until a root canvas supplies its own size. Nothing is
 * cached, so a changed field shows in the next query, at the cost of a walk up the hierarchy.
 * Pixels enter and leave only through the root canvas's scale factor.
 */
#include "platform/ui/rect_transform.h"

#include "platform/object/game_object.h"
#include "platform/ui/canvas.h"

namespace platform {

Canvas* RectTransform::RootCanvas() const {
  Canvas* root = nullptr;
  for (const Transform* t = &transform(); t; t = t->Parent()) {
    // The walk goes on past the first canvas found, so the last one kept is the outermost.
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  }
  return root;
}

float RectTransform::ScaleFactor() const {
  Canvas* root = RootCanvas();
  return root ? root->ScaleFactor() : 1.0f;
}

Rect RectTransform::ParentCanvasRect() const {
  Transform* parent = transform().Parent();
  RectTransform* parentRect = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
  return parentRect ? parentRect->CanvasRect() : Rect{};
}

Rect RectTransform::CanvasRect() const {
  // A root canvas ignores its own anchors and ends the recursion; a nested canvas is laid out like
  // any other child.
  if (Canvas* canvas = gameObject().GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
    Vector2 size = canvas->Size();
    return {0, 0, size.x, size.y};
  }
  return RectIn(ParentCanvasRect());
}

Rect RectTransform::RectIn(const Rect& parent) const {
  Vector2 lower = parent.Min() + anchorMin * parent.Size();
  Vector2 upper = parent.Min() + anchorMax * parent.Size();
  Vector2 size = upper - lower + sizeDelta;
  // In a 200 by 100 parent at the origin, the default fields put the pivot at (100, 50), so the
  // result starts at (50, 0) and measures 100 by 100.
  Vector2 pivotPoint = lower + (upper - lower) * pivot + anchoredPosition;
  Vector2 min = pivotPoint - size * pivot;
  return {min.x, min.y, size.x, size.y};
}

Rect RectTransform::LocalRect() const {
  Rect r = CanvasRect();
  return {-r.width * pivot.x, -r.height * pivot.y, r.width, r.height};
}

Rect RectTransform::ScreenRect() const {
  Rect r = CanvasRect();
  float s = ScaleFactor();
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
  Rect r = CanvasRect();
  Vector2 pivotPoint = r.Min() + r.Size() * pivot;
  return screen / ScaleFactor() - pivotPoint;
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const {
  Rect r = CanvasRect();
  Vector2 pivotPoint = r.Min() + r.Size() * pivot;
  return (pivotPoint + local) * ScaleFactor();
}

Vector2 RectTransform::OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }

Vector2 RectTransform::OffsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }

void RectTransform::SetOffsetMin(Vector2 offset) {
  // The upper corner must stay put: raising x from -50 to -30 at pivot 0.5 cuts the width from 100
  // to 80 and shifts the position by 10, which leaves the upper offset at 50.
  Vector2 change = offset - OffsetMin();
  sizeDelta -= change;
  anchoredPosition += change * (Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 offset) {
  Vector2 change = offset - OffsetMax();
  sizeDelta += change;
  anchoredPosition += change * pivot;
}

void RectTransform::Stretch(Vector2 offsetMin, Vector2 offsetMax) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  SetOffsetMin(offsetMin);
  SetOffsetMax(offsetMax);
}

}  // namespace platform
