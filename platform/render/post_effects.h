// Post-processing volumes as scene objects: while one is enabled on an active object, its effect
// is on and its values are used; the settings screen switches them, the HUD desaturates with them.
// Without an enabled volume the quality settings' switches and values apply.
#pragma once

#include "platform/object/behaviour.h"

namespace platform {

class Bloom : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;

  float intensity = 1;
  float threshold = 0.7f;  // brightness above which a pixel glows
};

class ColorAdjustments : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;

  float saturation = 0;  // -100 grey .. 100 doubly saturated
  float postExposure = 0;  // stops
};

}  // namespace platform
