// Forwards the hands animation's events to the weapon rig above the hands.
#pragma once

#include "platform/object/behaviour.h"

class HandsViewmodel : public platform::Behaviour {
 public:
  void OnHit();
  void PlayTimedReloadSound();
  void PlayShellSound();
};
