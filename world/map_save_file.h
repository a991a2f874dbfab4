// One custom map as saved on the device. Only the saved spawn points exist so far.
#pragma once

#include <vector>

#include "world/vector3d.h"

struct MapSaveFile {
  std::vector<Vector3D> spawnPoints;
};
