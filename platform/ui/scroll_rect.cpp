/*
 * Scrolls by changing the content's anchoredPosition, comparing the canvas rectangles of content
 * and view. Drag and wheel go through MoveContent, which clamps afterwards; SetNormalizedPosition
 * limits its input instead. Without content nothing moves.
 */
#include "platform/ui/scroll_rect.h"

#include "platform/object/game_object.h"

namespace platform {

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

Vector2 ScrollRect::NormalizedPosition() const {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return {0, 0};
  Rect cr = c->CanvasRect();
  Rect vr = v->CanvasRect();
  Vector2 hidden = cr.Size() - vr.Size();
  Vector2 out{0, 0};
  for (int axis = 0; axis < 2; ++axis) {
    // A 300 unit content in a 100 unit view hides 200; with its lower edge 50 below the view's,
    // the position is 50 / 200 = 0.25. An axis that hides nothing reports 0.
    if (hidden[axis] > 0) out[axis] = (vr.Min()[axis] - cr.Min()[axis]) / hidden[axis];
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return;
  Rect cr = c->CanvasRect();
  Rect vr = v->CanvasRect();
  Vector2 hidden = cr.Size() - vr.Size();
  for (int axis = 0; axis < 2; ++axis) {
    if (hidden[axis] <= 0) continue;
    float wantedMin = vr.Min()[axis] - Clamp01(position[axis]) * hidden[axis];
    // Adding the difference works because a rectangle shifts one for one with its
    // anchoredPosition. The horizontal and vertical flags are not consulted here.
    c->anchoredPosition[axis] += wantedMin - cr.Min()[axis];
  }
}

void ScrollRect::MoveContent(Vector2 offset) {
  RectTransform* c = content.Get();
  if (!c) return;
  if (horizontal) c->anchoredPosition.x += offset.x;
  if (vertical) c->anchoredPosition.y += offset.y;
  Clamp();
}

void ScrollRect::Clamp() {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return;
  Rect cr = c->CanvasRect();
  Rect vr = v->CanvasRect();
  for (int axis = 0; axis < 2; ++axis) {
    float hidden = cr.Size()[axis] - vr.Size()[axis];
    float shift = 0;
    // When the content is larger than the view, at most one of its edges can lie inside the view,
    // so one shift per axis is enough.
    if (hidden <= 0) {
      // Content smaller than the view rests at its top, or at its left.
      shift = axis == 1 ? vr.Max().y - cr.Max().y : vr.x - cr.x;
    } else if (cr.Min()[axis] > vr.Min()[axis]) {
      shift = vr.Min()[axis] - cr.Min()[axis];
    } else if (cr.Max()[axis] < vr.Max()[axis]) {
      shift = vr.Max()[axis] - cr.Max()[axis];
    }
    c->anchoredPosition[axis] += shift;
  }
}

void ScrollRect::OnDrag(const PointerEventData& event) {
  RectTransform* v = View();
  // The delta is in screen pixels: 30 pixels at scale factor 2 move the content 15 units, which
  // keeps it under the finger.
  MoveContent(event.delta / (v ? v->ScaleFactor() : 1.0f));
}

void ScrollRect::OnScroll(const PointerEventData& event) {
  // Wheel up shows what is above: the content moves down.
  Vector2 step = event.scrollDelta * scrollSensitivity;
  MoveContent({-step.x, -step.y});
}

}  // namespace platform
