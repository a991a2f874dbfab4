/*
 * Bakes one tile: the triangles that overlap it are rasterised into a heightfield, filtered,
 * eroded by the agent's radius, split into layers and compressed for the tile cache. Tiles are
 * computed independently, so each also rasterises a border of cells around itself, and TileRange
 * widens its box by the same border to find the tiles a change affects. Tile y runs along world z.
 * A Recast step that fails ends the build with an empty list.
 */
#include "platform/nav/nav_tile_builder.h"

#include <Recast.h>
#include <DetourAlloc.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cmath>
#include <memory>

#include "platform/base/log.h"
#include "platform/nav/nav_config.h"

namespace platform {
namespace {

using namespace nav_config;

// Height and radius are rounded up to whole cells and climb down, so rounding never lets the agent
// through a lower gap or up a higher step: a ratio of 4.2 gives 5 for the first two and 4 for
// climb.
constexpr int kWalkableHeight = static_cast<int>(kAgentHeight / kCellHeight + 0.999f);
constexpr int kWalkableClimb = static_cast<int>(kAgentClimb / kCellHeight);
constexpr int kWalkableRadius = static_cast<int>(kAgentRadius / kCellSize + 0.999f);
// Cells outside the tile that are rasterised too, so erosion and edges match the neighbours.
constexpr int kBorder = kWalkableRadius + 3;

// One overload per Recast type, so that Owned frees each with its own function on every early
// return.
struct HeightfieldDeleter {
  void operator()(rcHeightfield* h) const { rcFreeHeightField(h); }
  void operator()(rcCompactHeightfield* h) const { rcFreeCompactHeightfield(h); }
  void operator()(rcHeightfieldLayerSet* h) const { rcFreeHeightfieldLayerSet(h); }
};
template <class T>
using Owned = std::unique_ptr<T, HeightfieldDeleter>;

rcConfig TileConfig(int tx, int ty, float minY, float maxY) {
  rcConfig c{};
  c.cs = kCellSize;
  c.ch = kCellHeight;
  c.walkableSlopeAngle = kAgentSlopeDegrees;
  c.walkableHeight = kWalkableHeight;
  c.walkableClimb = kWalkableClimb;
  c.walkableRadius = kWalkableRadius;
  c.tileSize = kTileCells;
  c.borderSize = kBorder;
  // The border lies on both sides: a tile of 48 cells with a border of 5 would give 58. The bounds
  // below grow by the same amount in metres, so cells and bounds stay in step.
  c.width = kTileCells + 2 * kBorder;
  c.height = kTileCells + 2 * kBorder;
  const float pad = kBorder * kCellSize;
  c.bmin[0] = tx * kTileSize - pad;
  c.bmin[1] = minY;
  c.bmin[2] = ty * kTileSize - pad;
  c.bmax[0] = (tx + 1) * kTileSize + pad;
  c.bmax[1] = maxY;
  c.bmax[2] = (ty + 1) * kTileSize + pad;
  return c;
}

bool Overlaps(const NavTriangles& t, const rcConfig& c) {
  // Height is not compared, because Build calls this before it knows the tile's heights. The Empty
  // test matters because an empty set has zero bounds, which would seem to lie at the origin.
  return !t.Empty() && t.min.x <= c.bmax[0] && t.max.x >= c.bmin[0] && t.min.z <= c.bmax[2] &&
         t.max.z >= c.bmin[2];
}

bool Rasterise(rcContext& ctx, rcHeightfield& hf, const NavTriangles& t, const rcConfig& c) {
  const int count = static_cast<int>(t.indices.size() / 3);
  // Recast marks only triangles within the slope limit as walkable. The steep ones stay at the
  // null area but are still rasterised, so they block the way.
  std::vector<unsigned char> areas(static_cast<std::size_t>(count), RC_NULL_AREA);
  const int vertexCount = static_cast<int>(t.vertices.size() / 3);
  rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, t.vertices.data(), vertexCount, t.indices.data(), count,
                          areas.data());
  return rcRasterizeTriangles(&ctx, t.vertices.data(), vertexCount, t.indices.data(), areas.data(), count, hf,
                              c.walkableClimb);
}

std::vector<NavTileLayer> Compress(const rcHeightfieldLayerSet& set, int tx, int ty,
                                   dtTileCacheCompressor& compressor) {
  std::vector<NavTileLayer> layers;
  for (int i = 0; i < set.nlayers && i < 255; ++i) {
    const rcHeightfieldLayer& layer = set.layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    header.ty = ty;
    header.tlayer = i;
    rcVcopy(header.bmin, layer.bmin);
    rcVcopy(header.bmax, layer.bmax);
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    NavTileLayer out;
    // On success the cache's allocator provides out.data, and the plain struct passes it on to the
    // caller without freeing it. A layer that fails is logged and left out while the others are
    // kept.
    if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons,
                                             &out.data, &out.size))) {
      Log::Error("Navigation: compressing a layer of tile " + std::to_string(tx) + "," + std::to_string(ty) +
                 " failed");
      continue;
    }
    layers.push_back(out);
  }
  return layers;
}

}  // namespace

void NavTileBuilder::TileRange(Vector3 min, Vector3 max, int& minX, int& minY, int& maxX, int& maxY) {
  // Geometry within the border of a tile changes that tile's edges and erosion too.
  const float pad = kBorder * kCellSize;
  // floor rather than a bare cast, which rounds towards zero: -0.5 must give tile -1, not 0.
  minX = static_cast<int>(std::floor((min.x - pad) / kTileSize));
  minY = static_cast<int>(std::floor((min.z - pad) / kTileSize));
  maxX = static_cast<int>(std::floor((max.x + pad) / kTileSize));
  maxY = static_cast<int>(std::floor((max.z + pad) / kTileSize));
}

std::vector<NavTileLayer> NavTileBuilder::Build(int tx, int ty, std::span<const NavTriangles* const> sources,
                                                dtTileCacheCompressor& compressor) {
  rcConfig c = TileConfig(tx, ty, 0, 0);
  bool any = false;
  for (const NavTriangles* t : sources) {
    if (!Overlaps(*t, c)) continue;
    // The first overlapping source replaces the initial zeros: heights of 5 to 8 give that range,
    // not 0 to 8.
    c.bmin[1] = any ? std::min(c.bmin[1], t->min.y) : t->min.y;
    c.bmax[1] = any ? std::max(c.bmax[1], t->max.y) : t->max.y;
    any = true;
  }
  if (!any) return {};
  // A flat floor has equal lowest and highest y; the added height gives the heightfield some
  // volume.
  c.bmax[1] += kAgentHeight;

  rcContext ctx(false);
  Owned<rcHeightfield> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) return {};
  for (const NavTriangles* t : sources) {
    if (Overlaps(*t, c) && !Rasterise(ctx, *hf, *t, c)) return {};
  }
  // This filter can make spans walkable again, so the two that take away ledges and low headroom
  // follow it. All three come before the compact heightfield, which is built from the spans still
  // walkable by then.
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *hf);

  Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *hf, *chf)) return {};
  // Erosion keeps the agent's centre a radius away from walls and edges. It needs the border
  // cells, which the layer step then cuts off.
  if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *chf)) return {};
  Owned<rcHeightfieldLayerSet> layers(rcAllocHeightfieldLayerSet());
  if (!layers || !rcBuildHeightfieldLayers(&ctx, *chf, c.borderSize, c.walkableHeight, *layers)) return {};
  return Compress(*layers, tx, ty, compressor);
}

}  // namespace platform
