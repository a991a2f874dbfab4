// Marks a scene object as belonging to one mode: it removes itself in the other modes, except in
// Building, where every mode's objects stay.
#pragma once

#include "modes/gamemode_manager.h"
#include "platform/object/behaviour.h"

class GamemodeObject : public platform::Behaviour {
 public:
  GamemodeManager::Gamemode gamemode = GamemodeManager::Gamemode::Demolition;

  void Awake() override;
};
