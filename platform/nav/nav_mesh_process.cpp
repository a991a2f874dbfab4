/*
 * Runs on each tile Detour makes: it settles the area and flags of the polygons, then refills six
 * parallel arrays with the links that start in the tile and points params at them. Entry n of each
 * array describes the same connection.
 */
#include "platform/nav/nav_mesh_process.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCacheBuilder.h>

namespace platform {

void NavMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
  for (int i = 0; i < params->polyCount; ++i) {
    // Any other area value passes through unchanged.
    if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = kGroundArea;
    polyFlags[i] = kWalkFlag;
  }
  verts_.clear();
  radii_.clear();
  flags_.clear();
  areas_.clear();
  directions_.clear();
  ids_.clear();
  for (std::size_t i = 0; i < links_.size(); ++i) {
    // The upper bounds are exclusive, so a start at x equal to bmax[0] is left to the next tile.
    const NavLinkData& link = links_[i];
    // Detour keeps a connection in the tile of its start; the far end is joined from there.
    if (link.start.x < params->bmin[0] || link.start.x >= params->bmax[0] || link.start.z < params->bmin[2] ||
        link.start.z >= params->bmax[2]) {
      continue;
    }
    verts_.insert(verts_.end(), {link.start.x, link.start.y, link.start.z, link.end.x, link.end.y, link.end.z});
    radii_.push_back(link.radius);
    flags_.push_back(kWalkFlag);
    areas_.push_back(link.area);
    directions_.push_back(link.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
    // The id is the index in links_, counting skipped links: if link 0 lies elsewhere, link 1
    // still gets id 1.
    ids_.push_back(static_cast<unsigned int>(i));
  }
  params->offMeshConCount = static_cast<int>(radii_.size());
  params->offMeshConVerts = verts_.data();
  params->offMeshConRad = radii_.data();
  params->offMeshConFlags = flags_.data();
  params->offMeshConAreas = areas_.data();
  params->offMeshConDir = directions_.data();
  params->offMeshConUserID = ids_.data();
}

}  // namespace platform
