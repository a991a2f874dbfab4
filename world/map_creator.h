// The panel that names a new custom map, the maps folder, and the custom map being edited or played.
// Only the current map, the new-map flag and the folder exist so far.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "world/map_save_file.h"

class MapCreator : public platform::Behaviour {
 public:
  // None on a built-in map.
  static inline platform::PeerLocal<std::shared_ptr<MapSaveFile>> CurrentSaveFile;
  // The current map was made in the name panel, not picked from the list.
  static inline platform::PeerLocal<bool> MapFirstCreated{false};

  // The data folder's "maps", created when missing.
  static std::filesystem::path GetMapsFolder();
};
