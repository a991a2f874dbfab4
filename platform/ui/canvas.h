// The root of a UI tree drawn over the screen. Its rectangle covers the screen in canvas units;
// canvases with a higher sorting order are drawn above and take pointers first.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

namespace platform {

class UiSystem;

class Canvas : public Behaviour {
 public:
  int sortingOrder = 0;

  // No canvas above it: it defines the screen rectangle and the scale.
  bool IsRootCanvas() const;
  // Screen pixels per canvas unit, from the object's CanvasScaler (1 without one).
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
