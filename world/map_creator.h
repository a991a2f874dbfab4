// The panel that names a new custom map, and the custom map being edited or played. Only the current
// map exists so far.
#pragma once

#include <memory>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "world/map_save_file.h"

class MapCreator : public platform::Behaviour {
 public:
  // None on a built-in map.
  static inline platform::PeerLocal<std::shared_ptr<MapSaveFile>> CurrentSaveFile;
};
