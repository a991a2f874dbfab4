/*
 * Flattens the canvas trees into one list of graphics with pixel rectangles, then answers hit
 * tests from it. Rectangles are passed down in canvas units and scaled when recorded, while clips
 * are already in pixels. Parents precede children, so list order is drawing order.
 */
#include "platform/ui/canvas_snapshot.h"

#include <algorithm>

#include "platform/object/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"

namespace platform {
namespace {

Rect Scaled(const Rect& r, float s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

Rect Intersect(const Rect& a, const Rect& b) {
  Vector2 lo = glm::max(a.Min(), b.Min());
  // Clamping to lo gives separate rectangles a zero size, not a negative one: spans 0..10 and
  // 20..30 become 20..20.
  Vector2 hi = glm::max(glm::min(a.Max(), b.Max()), lo);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace

CanvasSnapshot CanvasSnapshot::Take(const std::vector<Canvas*>& roots) {
  CanvasSnapshot snapshot;
  for (Canvas* canvas : roots) {
    Vector2 size = canvas->Size();
    snapshot.Walk(canvas->transform(), {0, 0, size.x, size.y}, canvas->ScaleFactor(), std::nullopt);
  }
  return snapshot;
}

void CanvasSnapshot::Walk(Transform& t, Rect parent, float scale, std::optional<Rect> clip) {
  GameObject& o = t.gameObject();
  if (!o.ActiveInHierarchy()) return;
  // Without a rectangle an object and everything below it have no place on a canvas.
  const RectTransform* rect = o.GetComponent<RectTransform>();
  if (!rect) return;
  const Canvas* canvas = o.GetComponent<Canvas>();
  // A root canvas fills the rectangle Take computed for it, whatever its own RectTransform says.
  Rect own = canvas && canvas->IsRootCanvas() ? parent : rect->RectIn(parent);
  Rect screen = Scaled(own, scale);
  for (Graphic* g : o.GetComponents<Graphic>()) {
    if (g->IsActiveAndEnabled()) graphics_.push_back({g, screen, clip, scale});
  }
  if (const RectMask* mask = o.GetComponent<RectMask>(); mask && mask->IsActiveAndEnabled()) {
    // Set after this object's graphics are recorded, so a mask clips its descendants but not
    // itself. The clip is passed by value, so siblings are unaffected.
    clip = clip ? Intersect(*clip, screen) : screen;
  }
  for (Transform* child : t.Children()) Walk(*child, own, scale, clip);
}

GameObject* CanvasSnapshot::Hit(Vector2 screen) const {
  for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
    if (!it->screen.Contains(screen) || (it->clip && !it->clip->Contains(screen))) continue;
    Graphic* g = it->graphic.Get();
    // Checked again because a graphic may have been destroyed or disabled since the snapshot; the
    // search then goes on to whatever lies below.
    if (g && g->raycastTarget && g->IsActiveAndEnabled()) return &g->gameObject();
  }
  return nullptr;
}

}  // namespace platform
