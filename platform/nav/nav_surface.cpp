/*
 * Turns the collider geometry the surface selects into its share of the mesh. Build gathers the
 * triangles from the sources and stores them; NavWorld holds the share only while the surface is
 * enabled, so switching it off and on needs no new selection.
 */
#include "platform/nav/nav_surface.h"

#include "platform/nav/nav_geometry_source.h"
#include "platform/nav/nav_world.h"
#include "platform/object/world.h"

namespace platform {

bool NavSurface::Selects(const NavGeometry& geometry) const {
  if (!geometry.active || geometry.trigger || !(LayerMask & Layers::Bit(geometry.layer))) return false;
  // Under Children, geometry without an owner is left out.
  return CollectObjects == NavCollectObjects::All || (geometry.owner && geometry.owner->IsChildOf(transform()));
}

void NavSurface::Build() {
  NavWorld& nav = GetWorld().GetSystem<NavWorld>();
  NavTriangles selected;
  for (const NavGeometrySource* source : nav.Sources()) {
    source->ForEachGeometry([&](const NavGeometry& g) {
      if (!Selects(g)) return;
      const int vertexCount = static_cast<int>(g.vertices.size());
      // An incomplete last triple is ignored: 7 indices give two triangles.
      for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
        const int a = g.indices[i], b = g.indices[i + 1], c = g.indices[i + 2];
        // One bad index drops its triangle only.
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        selected.Add(g.vertices[static_cast<std::size_t>(a)], g.vertices[static_cast<std::size_t>(b)],
                     g.vertices[static_cast<std::size_t>(c)]);
      }
    });
  }
  share_ = std::move(selected);
  built_ = true;
  // Built while disabled, the share waits for OnEnable, which built_ tells to publish it.
  if (IsActiveAndEnabled()) nav.SetShare(this, share_);
}

void NavSurface::Start() {
  if (BuildOnCreate) Build();
}

void NavSurface::OnEnable() {
  if (built_) GetWorld().GetSystem<NavWorld>().SetShare(this, share_);
}

void NavSurface::OnDisable() {
  if (NavWorld* nav = GetWorld().FindSystem<NavWorld>()) nav->RemoveShare(this);
}

}  // namespace platform
