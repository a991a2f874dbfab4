// The navigation world of one platform::World: one tiled mesh on a fixed grid, kept in a tile cache,
// baked from what the built surfaces selected, carved by obstacles, joined by links, walked by agents.
//
// Changes are queued and applied together before the next query or agent update, one rebuild per
// touched tile, on the main thread.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/nav/collider_geometry_source.h"
#include "platform/nav/nav_geometry_source.h"
#include "platform/nav/nav_layer_compressor.h"
#include "platform/nav/nav_mesh_process.h"
#include "platform/nav/nav_path.h"
#include "platform/nav/nav_triangles.h"
#include "platform/object/ref.h"
#include "platform/object/world_system.h"

namespace platform {

class NavAgent;
class NavLink;
class NavObstacle;

struct NavPoint {
  dtPolyRef polygon = 0;
  Vector3 position{0};
};

using NavTile = std::pair<int, int>;

class NavWorld : public WorldSystem {
 public:
  explicit NavWorld(World& world);
  ~NavWorld() override;

  // Navigation runs before the frame's physics and updates, on what the last frame left.
  int Order() const override { return 50; }
  void FrameBegin() override;

  // The world's colliders are a source from the start; tests add their own geometry beside them.
  void AddSource(const NavGeometrySource& source);
  void RemoveSource(const NavGeometrySource& source);
  const std::vector<const NavGeometrySource*>& Sources() const { return sources_; }

  // A surface's share of the mesh; replacing or removing it re-bakes the tiles of old and new.
  void SetShare(const void* owner, NavTriangles triangles);
  void RemoveShare(const void* owner);

  // Read at the next flush, so a link or obstacle placed right after it is created counts.
  void AddLink(NavLink& link);
  void RemoveLink(NavLink& link);
  void UpdateLink(NavLink& link);
  // An id for RemoveObstacle; the cache carves the box at a later flush if its queue is full.
  int AddObstacle(NavObstacle& obstacle);
  void RemoveObstacle(int id);
  void AddAgent(NavAgent& agent);
  void RemoveAgent(NavAgent& agent);

  // Applies every queued change.
  void Flush();

  // The nearest polygon within the half extents, or none.
  std::optional<NavPoint> Snap(Vector3 point, Vector3 halfExtents);
  // Polygons from `from` toward `to`; `end` is where the path stops.
  NavPathStatus FindPolygons(const NavPoint& from, Vector3 to, std::vector<dtPolyRef>& polygons, Vector3& end);
  // Corners of a path; Invalid when either end has no polygon near it.
  NavPathStatus FindPath(Vector3 from, Vector3 to, NavPath& path);
  float SurfaceHeight(dtPolyRef polygon, Vector3 point);

  dtNavMeshQuery& Query() { return *query_; }
  const dtQueryFilter& Filter() const { return filter_; }
  bool IsValid(dtPolyRef polygon) const { return polygon && mesh_->isValidPolyRef(polygon); }
  // Grows each time a tile of the mesh is replaced; agents re-bind when it moves.
  std::uint64_t Revision() const { return revision_; }
  // The tiles re-rasterised by the last flush that baked any.
  const std::set<NavTile>& LastBakedTiles() const { return lastBaked_; }
  int PendingObstacleRequests() const { return static_cast<int>(obstacleQueue_.size()); }

 private:
  struct ObstacleEntry {
    Ref<NavObstacle> component;
    dtObstacleRef ref = 0;
    std::uint64_t poseVersion = 0;
    bool wanted = true;
    bool dirty = true;
  };

  void MarkTiles(Vector3 min, Vector3 max, std::set<NavTile>& tiles);
  void BakeTiles();
  void BakeTile(NavTile tile);
  void PlaceLinks();
  unsigned char AreaForCost(float cost);
  void TrackObstacleMoves();
  // Sends one batch of queued obstacle changes to the cache and notes the tiles it rebuilt.
  void SubmitObstacles(std::set<NavTile>& built);
  int SubmitObstacle(ObstacleEntry& entry, int room, int& tiles, std::vector<dtCompressedTileRef>& touched);
  void RunCache();
  void RebindAgents();

  ColliderGeometrySource colliders_;
  std::vector<const NavGeometrySource*> sources_;
  std::unordered_map<const void*, NavTriangles> shares_;
  std::set<NavTile> dirtyTiles_;
  std::set<NavTile> unbuiltTiles_;  // new layers or links, mesh not yet made from the cache
  std::set<NavTile> lastBaked_;
  std::vector<Ref<NavLink>> links_;
  std::vector<NavLinkData> linkData_;
  // Where each link was last placed, so that a change rebuilds only the tiles it touches.
  std::unordered_map<const NavLink*, NavLinkData> placed_;
  bool linksChanged_ = false;
  std::vector<float> areaCosts_;
  std::unordered_map<int, ObstacleEntry> obstacles_;
  std::deque<int> obstacleQueue_;
  int nextObstacle_ = 1;
  std::vector<Ref<NavAgent>> agents_;
  std::uint64_t revision_ = 0;
  bool ready_ = false;

  NavLayerCompressor compressor_;
  dtTileCacheAlloc allocator_;
  NavMeshProcess process_{linkData_};
  dtQueryFilter filter_;
  dtNavMesh* mesh_ = nullptr;
  dtTileCache* cache_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
};

}  // namespace platform
