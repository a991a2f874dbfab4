// Gives its physics object one random push and spin when it comes into play (pieces of a broken prop).
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

class AddForce : public platform::Behaviour {
 public:
  platform::Vector3 forceMin{0};
  platform::Vector3 forceMax{0};
  platform::Vector3 angForceMin{0};
  platform::Vector3 angForceMax{0};

  // Its first frame, once its body is in the physics world.
  void Start() override;
};
