// Keeps a part of a vehicle model upright while the vehicle tilts, turned against its local yaw.
#pragma once

#include "platform/object/behaviour.h"

class TransformUpStabilizer : public platform::Behaviour {
 public:
  void Update() override;
};
