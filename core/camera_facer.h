// Turns its object every frame so that its forward axis points at the main camera: nameplates and
// health bars that face the viewer.
#pragma once

#include "platform/object/behaviour.h"

class CameraFacer : public platform::Behaviour {
 public:
  void LateUpdate() override;
};
