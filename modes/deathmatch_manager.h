// Deathmatch's bots and loadout choice, beside the mode controller. Only the loadout entry exists so
// far.
#pragma once

#include "platform/object/behaviour.h"

class DeathmatchManager : public platform::Behaviour {
 public:
  // Builds the local player's inventory from the weapon choice; the choice comes with Deathmatch.
  void SetLoadout() {}
};
