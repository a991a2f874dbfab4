// Pointers in the world's canvases: a ray from the viewer through a screen point, tested against
// every world canvas's rectangle; the nearest canvas the ray crosses in front of the viewer takes it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/base/math.h"
#include "platform/ui/canvas_snapshot.h"

namespace platform {

class Canvas;

struct PointerRay {
  Vector3 origin{0};
  Vector3 direction{0, 0, 1};
};
// The ray of a screen point (pixels from the lower-left corner), or none without a viewer.
using PointerRays = std::function<std::optional<PointerRay>(Vector2 screen)>;

class WorldCanvasHits {
 public:
  static WorldCanvasHits Take(const std::vector<Canvas*>& canvases);

  bool Empty() const { return canvases_.empty(); }
  // The topmost live raycast target where the ray meets the nearest canvas, or none.
  GameObject* Hit(const PointerRay& ray) const;

 private:
  struct Taken {
    Matrix4x4 worldToLocal{1};
    Vector2 corner{0};  // the rectangle's lower-left corner in local units, from the pivot
    CanvasSnapshot snapshot;
  };
  std::vector<Taken> canvases_;
};

}  // namespace platform
