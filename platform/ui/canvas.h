// The root of a UI tree. Drawn over the screen, its rectangle covers the screen in canvas units, and
// canvases with a higher sorting order are drawn above and take pointers first. In the world, its
// rectangle is its RectTransform's size about the pivot, in the object's local units (so its scale
// sets the size of a unit), drawn by the cameras that see its layer, facing its forward: a viewer
// looking along the object's forward reads it. World canvases take the pointers that miss every
// screen canvas, along the UI system's pointer rays.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

namespace platform {

class UiSystem;

class Canvas : public Behaviour {
 public:
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;

  // No canvas above it: it defines the screen rectangle and the scale.
  bool IsRootCanvas() const;
  bool IsWorldSpace() const { return renderMode == RenderMode::WorldSpace; }
  // Screen pixels per canvas unit, from the object's CanvasScaler (1 without one, and in the world).
  float ScaleFactor() const;
  Vector2 ScreenSize() const;
  Vector2 Size() const;  // in canvas units

  // Lays out every canvas of the current world now, as after a change game code must measure.
  static void ForceUpdateCanvases();

  void OnEnable() override;
  void OnDisable() override;

 private:
  UiSystem& System() const;
};

}  // namespace platform
