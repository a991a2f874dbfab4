// A prop that breaks into pieces when its health runs out. Only the flag the building code sets exists
// so far.
#pragma once

#include "platform/object/behaviour.h"

class PropBreakable : public platform::Behaviour {
 public:
  // The prop's destruction shows no break (set on copies the building code removes).
  bool DonDoEffect = false;
};
