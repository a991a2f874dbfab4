// A marker laid along a wall that the AI breaches. Only the rescan request that structure damage
// makes exists so far; the scan itself comes with the AI's wall scanning.
#pragma once

#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class AiWall : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<std::vector<platform::Ref<AiWall>>> AllWalls;

  // Every wall rescans its segments.
  static void UpdateWallsAtPoints();
  void UpdateWall();
};
