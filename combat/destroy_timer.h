// Removes its object a number of seconds after it starts.
#pragma once

#include "platform/object/behaviour.h"

class DestroyTimer : public platform::Behaviour {
 public:
  float seconds = 10;

  void Start() override;
};
