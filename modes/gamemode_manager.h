// The game mode and its rules. Only what the session needs exists so far.
#pragma once

#include "platform/object/peer_local.h"

class GamemodeManager {
 public:
  enum class Gamemode { Demolition = 0, Siege = 1, Building = 2, Deathmatch = 3 };

  static inline platform::PeerLocal<Gamemode> CurrentGamemode{Gamemode::Demolition};
};
