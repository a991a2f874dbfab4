// One custom map as saved on the device. Only the saved spawn points and built blocks exist so far.
#pragma once

#include <vector>

#include "world/map_block_save.h"
#include "world/vector3d.h"

struct MapSaveFile {
  std::vector<Vector3D> spawnPoints;
  std::vector<MapBlockSave> blockSaves;
};
