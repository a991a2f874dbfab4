// The state one structure damage call shares with its stepwise plate iteration.
#pragma once

#include <optional>
#include <vector>

#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/physics/raycast_hit.h"

struct DamageCall {
  std::optional<std::vector<platform::RaycastHit>> infos;
  platform::RaycastHit info;
  float damageRadius = 0;
  bool onlyflamable = false;
  float BiggestPiece = 0;
  float voxelSize = 0;
  std::vector<platform::Ref<platform::GameObject>> plates;
  int debrisId = 0;
  bool DebrisInstantiated = false;

  // The points of `infos` in order, or the one point of `info`.
  std::vector<platform::Vector3> Points() const {
    if (!infos) return {info.point};
    std::vector<platform::Vector3> points;
    for (const platform::RaycastHit& hit : *infos) points.push_back(hit.point);
    return points;
  }
};
