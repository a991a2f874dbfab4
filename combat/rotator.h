// Spins a part of a vehicle model (a rotor) about its own axes at a steady rate.
#pragma once

#include "platform/object/behaviour.h"

class Rotator : public platform::Behaviour {
 public:
  float RotationSpeed = 100;

  void Update() override;
};
