/*
 * Collects changes to geometry shares, links and obstacles, and applies them together in Flush,
 * which runs at the start of a frame and before each FindPath. A flush places links, queues moved
 * obstacles, bakes dirty tiles into compressed cache layers, sends one batch of obstacle requests,
 * and last makes mesh tiles from new layers that batch did not rebuild. unbuiltTiles_ carries
 * tiles between these steps, and a change in revision_ makes the agents re-bind. Path queries run
 * on the resulting mesh, with link costs held in filter_. If set-up fails, ready_ stays false and
 * Flush and Snap do nothing.
 */
#include "platform/nav/nav_world.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_config.h"
#include "platform/nav/nav_link.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/nav/nav_tile_builder.h"
#include "platform/object/world.h"

namespace platform {
namespace {

using namespace nav_config;

constexpr int kMaxTiles = 4096;  // 12 bits of a 32-bit polygon reference, 10 left for polygons
// Detour refuses a mesh whose references keep fewer than 10 bits for the salt: 32 - 12 - 10 leaves
// exactly 10, so neither this nor kMaxTiles can be doubled alone.
constexpr int kMaxPolysPerTile = 1024;
constexpr int kMaxObstacles = 4096;
constexpr int kMaxLayersPerTile = 32;
// Detour's cache rebuilds at most this many tile layers for one batch of requests.
constexpr int kCacheTilesPerBatch = 64;
// Sizes the stack buffer in FindPath; a path with more corners is cut off there.
constexpr int kMaxCorners = 256;
constexpr int kLinkAreas = 62;  // areas 1..62; 0 is the ground and 63 Recast's marker

// Rounds down rather than toward zero, so a point just below the origin falls in tile -1 and not
// in tile 0.
NavTile TileOf(Vector3 p) {
  return {static_cast<int>(std::floor(p.x / kTileSize)), static_cast<int>(std::floor(p.z / kTileSize))};
}

// The comparison is exact and includes the area, so a new cost that maps to another area counts as
// a change even when the link has not moved.
bool SameLink(const NavLinkData& a, const NavLinkData& b) {
  return a.start == b.start && a.end == b.end && a.radius == b.radius && a.area == b.area &&
         a.bidirectional == b.bidirectional;
}

}  // namespace

NavWorld::NavWorld(World& world) : WorldSystem(world), colliders_(world) {
  AddSource(colliders_);
  // Value-initialised, so the mesh origin is (0, 0, 0), the point from which TileOf counts tiles.
  dtNavMeshParams meshParams{};
  meshParams.tileWidth = kTileSize;
  meshParams.tileHeight = kTileSize;
  meshParams.maxTiles = kMaxTiles;
  meshParams.maxPolys = kMaxPolysPerTile;

  dtTileCacheParams cacheParams{};
  cacheParams.cs = kCellSize;
  cacheParams.ch = kCellHeight;
  cacheParams.width = kTileCells;
  cacheParams.height = kTileCells;
  cacheParams.walkableHeight = kAgentHeight;
  cacheParams.walkableRadius = kAgentRadius;
  cacheParams.walkableClimb = kAgentClimb;
  cacheParams.maxSimplificationError = 1.3f;
  cacheParams.maxTiles = kMaxTiles;
  cacheParams.maxObstacles = kMaxObstacles;

  mesh_ = dtAllocNavMesh();
  cache_ = dtAllocTileCache();
  query_ = dtAllocNavMeshQuery();
  // The null checks short-circuit before any init runs on a failed allocation, and the query comes
  // last because it is bound to a mesh already set up. After a failure the destructor still frees
  // whatever was allocated.
  if (!mesh_ || !cache_ || !query_ || dtStatusFailed(mesh_->init(&meshParams)) ||
      dtStatusFailed(cache_->init(&cacheParams, &allocator_, &compressor_, &process_)) ||
      dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
    Log::Error("Navigation: the mesh, tile cache or query could not be set up; navigation is off");
    return;
  }
  filter_.setIncludeFlags(NavMeshProcess::kWalkFlag);
  ready_ = true;
}

// The query goes first because it points into the mesh. The cache's allocator and compressor are
// members, so they still exist while the cache frees its tiles here; Detour's free functions
// accept null after a failed set-up.
NavWorld::~NavWorld() {
  dtFreeNavMeshQuery(query_);
  dtFreeTileCache(cache_);
  dtFreeNavMesh(mesh_);
}

void NavWorld::FrameBegin() {
  Flush();
  const float dt = world().GetClock().frameDeltaTime;
  // Goes by index and reads the size each time, so an agent added during Move does not invalidate
  // the loop. Slots emptied meanwhile are erased only after it.
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    if (NavAgent* agent = agents_[i].Get()) agent->Move(dt);
  }
  std::erase_if(agents_, [](const Ref<NavAgent>& a) { return !a; });
}

// Keeps the address without owning the source, so a source has to be removed before it is
// destroyed. Adding it twice has no effect.
void NavWorld::AddSource(const NavGeometrySource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void NavWorld::RemoveSource(const NavGeometrySource& source) { std::erase(sources_, &source); }

// Dirties the tiles of the old share through RemoveShare and those of the new one here, so a
// surface moving from tile (0, 0) to (1, 0) re-bakes both. The bounds are read before the
// triangles are moved away.
void NavWorld::SetShare(const void* owner, NavTriangles triangles) {
  RemoveShare(owner);
  if (!triangles.Empty()) MarkTiles(triangles.min, triangles.max, dirtyTiles_);
  shares_[owner] = std::move(triangles);
}

void NavWorld::RemoveShare(const void* owner) {
  auto it = shares_.find(owner);
  if (it == shares_.end()) return;
  if (!it->second.Empty()) MarkTiles(it->second.min, it->second.max, dirtyTiles_);
  shares_.erase(it);
}

void NavWorld::AddLink(NavLink& link) {
  if (std::find(links_.begin(), links_.end(), &link) == links_.end()) links_.emplace_back(&link);
  linksChanged_ = true;
}

// Which link changed is not recorded, since PlaceLinks compares each link with what it last
// placed.
void NavWorld::UpdateLink(NavLink&) { linksChanged_ = true; }

// The tile that held the link's start is rebuilt without it. The placed_ entry has to go too: its
// key is an address, and a later link at that address would otherwise be compared with this one's
// data.
void NavWorld::RemoveLink(NavLink& link) {
  std::erase_if(links_, [&](const Ref<NavLink>& l) { return !l || l == &link; });
  if (const auto was = placed_.find(&link); was != placed_.end()) {
    unbuiltTiles_.insert(TileOf(was->second.start));
    placed_.erase(was);
  }
  linksChanged_ = true;
}

// Ids count upward and are not reused, so a stale id in the queue cannot reach a newer obstacle.
int NavWorld::AddObstacle(NavObstacle& obstacle) {
  const int id = nextObstacle_++;
  obstacles_[id] = ObstacleEntry{Ref<NavObstacle>(obstacle)};
  obstacleQueue_.push_back(id);
  return id;
}

// Only marks the entry; it stays until SubmitObstacles has used its cache ref to take the box out.
void NavWorld::RemoveObstacle(int id) {
  auto it = obstacles_.find(id);
  if (it == obstacles_.end()) return;
  it->second.wanted = false;
  obstacleQueue_.push_back(id);
}

void NavWorld::AddAgent(NavAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.emplace_back(&agent);
}

// Empties the slot instead of erasing it, so a removal made during Move cannot shift agents that
// FrameBegin has yet to visit.
void NavWorld::RemoveAgent(NavAgent& agent) {
  for (Ref<NavAgent>& a : agents_) {
    if (a == &agent) a.Reset();
  }
}

void NavWorld::Flush() {
  if (!ready_) return;
  const std::uint64_t before = revision_;
  // Links come before any tile is built, because process_ is constructed over linkData_ and the
  // cache calls it while making mesh tiles.
  if (linksChanged_) PlaceLinks();
  TrackObstacleMoves();
  if (!dirtyTiles_.empty()) BakeTiles();
  // Tiles the cache rebuilt for obstacles already carry the new layers and links.
  std::set<NavTile> built;
  SubmitObstacles(built);
  for (const NavTile& tile : unbuiltTiles_) {
    if (built.count(tile)) continue;
    cache_->buildNavMeshTilesAt(tile.first, tile.second, mesh_);
    ++revision_;
  }
  unbuiltTiles_.clear();
  // One re-bind covers the whole flush, however many tiles it replaced.
  if (revision_ != before) RebindAgents();
}

// Both ends of the range are inclusive: x 0 to 1 with y 2 to 2 inserts (0, 2) and (1, 2). The set
// absorbs tiles already marked.
void NavWorld::MarkTiles(Vector3 min, Vector3 max, std::set<NavTile>& tiles) {
  int x0, y0, x1, y1;
  NavTileBuilder::TileRange(min, max, x0, y0, x1, y1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) tiles.insert({x, y});
  }
}

void NavWorld::BakeTiles() {
  lastBaked_ = std::move(dirtyTiles_);
  dirtyTiles_.clear();
  for (const NavTile& tile : lastBaked_) BakeTile(tile);
  // The cache applies an obstacle only to the tiles it was added over, so boxes over a new tile go again.
  for (auto& [id, entry] : obstacles_) {
    // An entry without a ref has no box in the cache to apply again.
    if (!entry.wanted || !entry.ref) continue;
    NavObstacle* obstacle = entry.component.Get();
    if (!obstacle) continue;
    std::set<NavTile> covered;
    const NavObstacle::Box box = obstacle->WorldBox();
    // Half the diagonal covers the box at any yaw: half extents 3 and 4 reach 5. The agent radius
    // is added because SubmitObstacle enlarges the carved box by it.
    const float reach = std::hypot(box.halfExtents.x, box.halfExtents.z) + kAgentRadius;
    MarkTiles(box.center - Vector3(reach, 0, reach), box.center + Vector3(reach, 0, reach), covered);
    if (std::any_of(covered.begin(), covered.end(), [&](const NavTile& t) { return lastBaked_.count(t) > 0; })) {
      // Makes SubmitObstacle remove the box and add it again. An id queued twice does no harm,
      // because the second visit finds the entry up to date and sends nothing.
      entry.dirty = true;
      obstacleQueue_.push_back(id);
    }
  }
}

// Rasterises the tile from all shares and replaces its layers in the cache. The mesh tiles are
// only removed here; Flush or an obstacle update makes the new ones.
void NavWorld::BakeTile(NavTile tile) {
  const auto [tx, ty] = tile;
  std::vector<const NavTriangles*> sources;
  sources.reserve(shares_.size());
  for (const auto& [owner, triangles] : shares_) sources.push_back(&triangles);
  std::vector<NavTileLayer> layers = NavTileBuilder::Build(tx, ty, sources, compressor_);

  // The old layers go first, since the cache rejects a layer whose place is taken.
  dtCompressedTileRef old[kMaxLayersPerTile];
  const int oldCount = cache_->getTilesAt(tx, ty, old, kMaxLayersPerTile);
  for (int i = 0; i < oldCount; ++i) cache_->removeTile(old[i], nullptr, nullptr);
  // A later build replaces only layers the cache still holds, so if three layers became one, the
  // other two would stay walkable without this removal.
  const dtMeshTile* meshTiles[kMaxLayersPerTile];
  const int meshCount = mesh_->getTilesAt(tx, ty, meshTiles, kMaxLayersPerTile);
  for (int i = 0; i < meshCount; ++i) mesh_->removeTile(mesh_->getTileRef(meshTiles[i]), nullptr, nullptr);

  for (NavTileLayer& layer : layers) {
    // On success the flag hands the buffer to the cache, which frees it with the tile; on failure
    // it still belongs to this function.
    if (dtStatusFailed(cache_->addTile(layer.data, layer.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
      Log::Error("Navigation: the tile cache is full; tile " + std::to_string(tx) + "," + std::to_string(ty) +
                 " stays without a layer");
      dtFree(layer.data);
    }
  }
  // A tile left with no layers needs no build, but the revision still grows because its old
  // polygons are gone.
  if (!layers.empty()) unbuiltTiles_.insert(tile);
  ++revision_;
}

// Only the tiles where a link appeared, moved or changed are made again.
void NavWorld::PlaceLinks() {
  linksChanged_ = false;
  linkData_.clear();
  std::erase_if(links_, [](const Ref<NavLink>& l) { return !l; });
  for (const Ref<NavLink>& link : links_) {
    NavLinkData data = link->WorldLink();
    data.area = AreaForCost(link->CostModifier);
    linkData_.push_back(data);
    // A new link is inserted with its data, while a known one keeps its old data for the
    // comparison below.
    const auto [was, added] = placed_.try_emplace(link.Get(), data);
    if (!added && SameLink(was->second, data)) continue;
    // Detour stores an off-mesh connection in the tile of its start point, so a link whose start
    // moves from tile (0, 0) to (2, 0) rebuilds those two and not the tile of its end.
    if (!added) unbuiltTiles_.insert(TileOf(was->second.start));
    was->second = data;
    unbuiltTiles_.insert(TileOf(data.start));
  }
}

// Gives each distinct cost its own area, since Detour looks costs up by area. Costs 2 and 5 become
// areas 1 and 2, and a second link of cost 2 gets area 1 again. Areas are not given back when
// links go; once 62 are taken, a new cost shares the area of the nearest one.
unsigned char NavWorld::AreaForCost(float cost) {
  // Written as a negated test so that NaN, too, falls back to 1, along with zero, negative and
  // infinite costs.
  if (!(cost > 0) || !std::isfinite(cost)) cost = 1;
  std::size_t best = 0;
  for (std::size_t i = 0; i < areaCosts_.size(); ++i) {
    if (areaCosts_[i] == cost) return static_cast<unsigned char>(i + 1);
    if (std::abs(areaCosts_[i] - cost) < std::abs(areaCosts_[best] - cost)) best = i;
  }
  if (areaCosts_.size() >= static_cast<std::size_t>(kLinkAreas)) {
    Log::Limited(LogLevel::Warning, "nav-link-costs", "Navigation: too many distinct link costs; using the nearest");
    return static_cast<unsigned char>(best + 1);
  }
  areaCosts_.push_back(cost);
  const int area = static_cast<int>(areaCosts_.size());
  filter_.setAreaCost(area, cost);
  return static_cast<unsigned char>(area);
}

// Queues boxes whose transform version differs from the one last sent. Dirty entries are skipped
// because they are already in the queue.
void NavWorld::TrackObstacleMoves() {
  for (auto& [id, entry] : obstacles_) {
    if (!entry.wanted || entry.dirty) continue;
    NavObstacle* obstacle = entry.component.Get();
    if (obstacle && obstacle->transform().Version() != entry.poseVersion) {
      entry.dirty = true;
      obstacleQueue_.push_back(id);
    }
  }
}

// Takes queued ids in order until one does not fit the request or tile budget; that one stays at
// the front for a later flush.
void NavWorld::SubmitObstacles(std::set<NavTile>& built) {
  int room = kCacheRequestsPerUpdate;
  int tiles = kCacheTilesPerBatch;
  std::vector<dtCompressedTileRef> touched;
  std::vector<dtObstacleRef> added;
  while (!obstacleQueue_.empty()) {
    auto it = obstacles_.find(obstacleQueue_.front());
    // The obstacle was queued more than once and an earlier visit erased it.
    if (it == obstacles_.end()) {
      obstacleQueue_.pop_front();
      continue;
    }
    const int used = SubmitObstacle(it->second, room, tiles, touched);
    if (used < 0) break;
    room -= used;
    if (it->second.ref) added.push_back(it->second.ref);
    // The entry can go only when its ref is cleared, which means the removal has been requested or
    // no box was held.
    if (!it->second.wanted && !it->second.ref) obstacles_.erase(it);
    obstacleQueue_.pop_front();
  }
  // No request was sent, so the cache is not run and the revision does not move.
  if (room == kCacheRequestsPerUpdate) return;
  RunCache();
  // The cache works out which tiles an added box touches while it updates.
  for (dtObstacleRef ref : added) {
    if (const dtTileCacheObstacle* placed = cache_->getObstacleByRef(ref)) {
      touched.insert(touched.end(), placed->touched, placed->touched + placed->ntouched);
    }
  }
  for (dtCompressedTileRef ref : touched) {
    if (const dtCompressedTile* tile = cache_->getTileByRef(ref); tile && tile->header) {
      built.insert({tile->header->tx, tile->header->ty});
    }
  }
}

// Returns the number of requests sent, 0 to 2, or -1 when the entry must wait, in which case the
// cache has been asked for nothing.
int NavWorld::SubmitObstacle(ObstacleEntry& entry, int room, int& tiles,
                             std::vector<dtCompressedTileRef>& touched) {
  NavObstacle* obstacle = entry.component.Get();
  if (!obstacle) entry.wanted = false;
  // A moved box is removed and added, a new one only added, an unwanted one only removed. An
  // unwanted box that has no ref needs neither and returns 0.
  const bool remove = entry.ref && (entry.dirty || !entry.wanted);
  const bool add = entry.wanted && (entry.dirty || !entry.ref);
  const int needed = (remove ? 1 : 0) + (add ? 1 : 0);
  if (needed > room) return -1;

  // Counts the layers a box leaves as well as those it enters: moving from three layers to two
  // others costs 5, so with 4 left it waits unless it is first in the batch.
  int cost = 0;
  const dtTileCacheObstacle* placed = remove ? cache_->getObstacleByRef(entry.ref) : nullptr;
  if (placed) cost += placed->ntouched;
  NavObstacle::Box box;
  if (add) {
    box = obstacle->WorldBox();
    const float reach = std::hypot(box.halfExtents.x, box.halfExtents.z) + kAgentRadius;
    const float lo[3] = {box.center.x - reach, box.center.y - box.halfExtents.y, box.center.z - reach};
    const float hi[3] = {box.center.x + reach, box.center.y + box.halfExtents.y, box.center.z + reach};
    dtCompressedTileRef found[DT_MAX_TOUCHED_TILES];
    int count = 0;
    cache_->queryTiles(lo, hi, found, &count, DT_MAX_TOUCHED_TILES);
    cost += count;
  }
  // The first request of a batch always goes, so one oversized box cannot stall the queue.
  if (cost > tiles && room < kCacheRequestsPerUpdate) return -1;
  tiles -= cost;

  // Copied now, because the ref no longer resolves once the cache has carried out the removal.
  if (placed) touched.insert(touched.end(), placed->touched, placed->touched + placed->ntouched);
  if (remove) {
    cache_->removeObstacle(entry.ref);
    entry.ref = 0;
  }
  if (add) {
    const float center[3] = {box.center.x, box.center.y, box.center.z};
    // The cache carves the box as given; agents keep their radius clear of it.
    const float half[3] = {box.halfExtents.x + kAgentRadius, box.halfExtents.y, box.halfExtents.z + kAgentRadius};
    if (dtStatusFailed(cache_->addBoxObstacle(center, half, box.yawRadians, &entry.ref))) {
      Log::Limited(LogLevel::Error, "nav-obstacles", "Navigation: the tile cache holds no more obstacles");
      entry.ref = 0;
    }
    // Records the version that belongs to the box just sent, so TrackObstacleMoves notices only
    // later moves.
    entry.poseVersion = obstacle->transform().Version();
  }
  entry.dirty = false;
  return needed;
}

// Runs the cache until it reports that nothing is pending. The bound of 66 updates ends the loop
// even if that report does not come.
void NavWorld::RunCache() {
  bool upToDate = false;
  // Each update rebuilds one touched tile layer; a batch touches at most kCacheTilesPerBatch.
  for (int i = 0; i <= kCacheTilesPerBatch + 1 && !upToDate; ++i) {
    cache_->update(0, mesh_, &upToDate);
  }
  ++revision_;
}

// Detour changes a tile's salt when the tile is removed, so references into the old tile stop
// being valid.
void NavWorld::RebindAgents() {
  for (const Ref<NavAgent>& agent : agents_) {
    if (agent) agent->Rebind();
  }
}

// Passes the vectors as three consecutive floats, which relies on x, y and z lying together in
// Vector3. Detour can succeed and still return polygon 0 when nothing is in the box, hence the
// second test. Queued changes are not flushed here.
std::optional<NavPoint> NavWorld::Snap(Vector3 point, Vector3 halfExtents) {
  if (!ready_) return std::nullopt;
  NavPoint found;
  if (dtStatusFailed(query_->findNearestPoly(&point.x, &halfExtents.x, &filter_, &found.polygon, &found.position.x)) ||
      !found.polygon) {
    return std::nullopt;
  }
  return found;
}

NavPathStatus NavWorld::FindPolygons(const NavPoint& from, Vector3 to, std::vector<dtPolyRef>& polygons,
                                     Vector3& end) {
  polygons.clear();
  const std::optional<NavPoint> goal = Snap(to, Vector3(kSnapAcross, kSnapUpDown, kSnapAcross));
  // With navigation off, Snap has already returned nothing, so IsValid is not reached with a mesh
  // that may be null. It also rejects a start polygon from a replaced tile.
  if (!goal || !IsValid(from.polygon)) return NavPathStatus::Invalid;
  polygons.resize(kMaxPathPolys);
  int count = 0;
  const dtStatus status = query_->findPath(from.polygon, goal->polygon, &from.position.x, &goal->position.x, &filter_,
                                           polygons.data(), &count, kMaxPathPolys);
  polygons.resize(static_cast<std::size_t>(std::max(count, 0)));
  if (dtStatusFailed(status) || polygons.empty()) return NavPathStatus::Invalid;
  // When the goal cannot be reached, or the path outgrows kMaxPathPolys, Detour returns polygons
  // leading toward it. The last one then differs from the goal's, and the path ends at that
  // polygon's closest point to the goal.
  if (polygons.back() == goal->polygon) {
    end = goal->position;
    return NavPathStatus::Complete;
  }
  query_->closestPointOnPoly(polygons.back(), &goal->position.x, &end.x, nullptr);
  return NavPathStatus::Partial;
}

NavPathStatus NavWorld::FindPath(Vector3 from, Vector3 to, NavPath& path) {
  path.Clear();
  Flush();
  const std::optional<NavPoint> start = Snap(from, Vector3(kSnapAcross, kSnapUpDown, kSnapAcross));
  if (!start) return NavPathStatus::Invalid;
  std::vector<dtPolyRef> polygons;
  Vector3 end{0};
  path.status = FindPolygons(*start, to, polygons, end);
  if (path.status == NavPathStatus::Invalid) return path.status;
  float corners[kMaxCorners * 3];
  int count = 0;
  query_->findStraightPath(&start->position.x, &end.x, polygons.data(), static_cast<int>(polygons.size()), corners,
                           nullptr, nullptr, &count, kMaxCorners);
  for (int i = 0; i < count; ++i) path.corners.emplace_back(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
  return path.status;
}

// Only x and z choose the spot; y is the answer when the polygon has no height there.
float NavWorld::SurfaceHeight(dtPolyRef polygon, Vector3 point) {
  float height = point.y;
  if (dtStatusFailed(query_->getPolyHeight(polygon, &point.x, &height))) return point.y;
  return height;
}

}  // namespace platform
