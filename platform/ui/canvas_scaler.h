// How a root canvas scales its units to the screen: one pixel per unit, or a reference resolution
// stretched to the screen, matching its width, its height or a blend of the two.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

namespace platform {

class CanvasScaler : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1;  // for ConstantPixelSize
  Vector2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0;  // 0 follows the width, 1 the height

  float FactorFor(Vector2 screenPixels) const;
};

}  // namespace platform
