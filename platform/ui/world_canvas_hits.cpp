/*
 * Casts a pointer ray against a list of canvases and returns the object it hits. Take stores each
 * canvas's inverse transform, corner offset and snapshot, and Hit works from those stored values.
 */
#include "platform/ui/world_canvas_hits.h"

#include <cmath>
#include <limits>

#include "platform/object/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace platform {

WorldCanvasHits WorldCanvasHits::Take(const std::vector<Canvas*>& canvases) {
  WorldCanvasHits hits;
  for (Canvas* canvas : canvases) {
    const RectTransform* rect = canvas->GetComponent<RectTransform>();
    const Vector2 pivot = rect ? rect->pivot : Vector2(0.5f);
    // The corner turns pivot-based coordinates into corner-based ones: pivot 0.5 and size 200x100
    // give (-100, -50), so local (-50, 0) becomes (50, 50).
    hits.canvases_.push_back({canvas->transform().WorldToLocalMatrix(), -pivot * canvas->Size(),
                              CanvasSnapshot::Take({canvas})});
  }
  return hits;
}

GameObject* WorldCanvasHits::Hit(const PointerRay& ray) const {
  GameObject* best = nullptr;
  float nearest = std::numeric_limits<float>::infinity();
  const Vector3 direction = glm::normalize(ray.direction);
  for (const Taken& c : canvases_) {
    // The canvas lies in its local z = 0 plane; distances along the ray are the same in both frames.
    const Vector3 origin = Vector3(c.worldToLocal * Vector4(ray.origin, 1));
    const Vector3 along = Vector3(c.worldToLocal * Vector4(direction, 0));
    // A ray parallel to the canvas plane has no single crossing, and the division below would blow
    // up.
    if (std::abs(along.z) < 1e-9f) continue;
    const float distance = -origin.z / along.z;
    // The negated test also rejects NaN; on equal distances the earlier canvas wins.
    if (!(distance > 0) || distance >= nearest) continue;
    const Vector3 local = origin + along * distance;
    // Only a real hit updates nearest, so an empty spot lets a farther canvas take the pointer.
    if (GameObject* hit = c.snapshot.Hit(Vector2(local.x, local.y) - c.corner)) {
      best = hit;
      nearest = distance;
    }
  }
  return best;
}

}  // namespace platform
