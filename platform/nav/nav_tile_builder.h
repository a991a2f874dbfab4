// Rasterises the triangles over one tile of the fixed grid into compressed tile cache layers (Recast).
#pragma once

#include <span>
#include <vector>

#include "platform/nav/nav_triangles.h"

struct dtTileCacheCompressor;

namespace platform {

// Owns one compressed layer until the tile cache takes it.
struct NavTileLayer {
  unsigned char* data = nullptr;
  int size = 0;
};

class NavTileBuilder {
 public:
  // The layers of tile (tx, ty); empty when nothing walkable lies there. The caller owns the data
  // (dtFree) until it hands it to the cache.
  static std::vector<NavTileLayer> Build(int tx, int ty, std::span<const NavTriangles* const> sources,
                                         dtTileCacheCompressor& compressor);
  // The tiles a box of the world touches, as an inclusive range.
  static void TileRange(Vector3 min, Vector3 max, int& minX, int& minY, int& maxX, int& maxY);
};

}  // namespace platform
