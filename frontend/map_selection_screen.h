// The map list of a match about to start. Only the selected map and the custom-map flag exist so far.
#pragma once

#include <string>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"

// One playable map.
struct Map {
  std::string MapName;
  bool Custom = false;
};

class MapSelectionScreen : public platform::Behaviour {
 public:
  // The selected map; it outlives the menu scene.
  static inline platform::PeerLocal<Map> selectedMap;
  // The match being started uses a custom map.
  static inline platform::PeerLocal<bool> PlayingOnCustomMap{false};
};
