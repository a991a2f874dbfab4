#include "platform/ui/canvas_scaler.h"

#include <cmath>

namespace platform {

float CanvasScaler::FactorFor(Vector2 screenPixels) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenPixels.x <= 0 || screenPixels.y <= 0) {
    return 1.0f;
  }
  // Blending in log space keeps the result symmetric: a screen twice as wide and half as tall as
  // the reference gives 1 at a match of 0.5.
  float logWidth = std::log2(screenPixels.x / referenceResolution.x);
  float logHeight = std::log2(screenPixels.y / referenceResolution.y);
  return std::exp2(Lerp(logWidth, logHeight, Clamp01(matchWidthOrHeight)));
}

}  // namespace platform
