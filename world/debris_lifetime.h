// Removes its object once the object's particle system has played out: high-quality debris is
// created per removed plate and must not pile up.
#pragma once

#include "platform/object/behaviour.h"

class DebrisLifetime : public platform::Behaviour {
 public:
  void Update() override;

 private:
  bool seenPlaying_ = false;
};
