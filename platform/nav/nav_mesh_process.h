// Gives each polygon Detour builds from the tile cache its area and flags, and adds the links that
// start in the tile as off-mesh connections.
#pragma once

#include <DetourTileCache.h>

#include <vector>

#include "platform/base/math.h"

namespace platform {

struct NavLinkData {
  Vector3 start{0};
  Vector3 end{0};
  float radius = 0;
  unsigned char area = 0;
  bool bidirectional = true;
};

class NavMeshProcess : public dtTileCacheMeshProcess {
 public:
  static constexpr unsigned short kWalkFlag = 1;
  static constexpr unsigned char kGroundArea = 0;

  explicit NavMeshProcess(const std::vector<NavLinkData>& links) : links_(links) {}
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;

 private:
  const std::vector<NavLinkData>& links_;
  // Detour reads these while it makes the tile, right after process returns.
  std::vector<float> verts_;
  std::vector<float> radii_;
  std::vector<unsigned short> flags_;
  std::vector<unsigned char> areas_;
  std::vector<unsigned char> directions_;
  std::vector<unsigned int> ids_;
};

}  // namespace platform
