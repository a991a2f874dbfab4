// Fades its object's image out after a while, then removes the object.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

class UiFadeOut : public platform::Behaviour {
 public:
  float TimeUntilFadeout = 1;
  // Fraction of the way to transparent covered each frame once the wait is over.
  float LerpTime = 0.05f;
  float elapsed = 0;
  platform::Color c;

  void Awake() override;
  void Update() override;
};
