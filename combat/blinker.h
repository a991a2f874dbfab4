// Flashes the light and the glowing mesh of its own object: lit for `Interval` seconds, dark for
// as long, starting lit (the lamp of a breach charge).
#pragma once

#include "platform/object/behaviour.h"

class Blinker : public platform::Behaviour {
 public:
  float Interval = 0.25f;

  void Update() override;

 private:
  float elapsed_ = 0;
};
