// One playable map: a built-in level authored in the map list, or a custom map file listed from the
// maps folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "modes/gamemode_manager.h"
#include "world/map_save_file.h"

struct Map {
  // Shown name; for a custom map the file name without the extension.
  std::string MapName;
  // Build index of the level scene the map is played on.
  std::int32_t MapSceneId = 0;
  // A texture by name.
  std::string MapIcon;
  bool Custom = false;
  // The modes a built-in map is listed in.
  bool gm_Demolition = true;
  bool gm_Siege = false;
  bool gm_Building = false;
  bool gm_Deathmatch = false;
  // The parsed file of a custom map; none for a built-in one.
  std::shared_ptr<MapSaveFile> saveFile;

  Map() = default;
  Map(std::string name, std::int32_t sceneId, std::string icon, bool custom)
      : MapName(std::move(name)), MapSceneId(sceneId), MapIcon(std::move(icon)), Custom(custom) {}

  bool ListedIn(GamemodeManager::Gamemode mode) const;
};
