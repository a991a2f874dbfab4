/*
 * Registers a link with the world's NavWorld while it is enabled and gives its end points, radius
 * and direction in world space.
 */
#include "platform/nav/nav_link.h"

#include <algorithm>

#include "platform/nav/nav_config.h"
#include "platform/nav/nav_world.h"
#include "platform/object/world.h"

namespace platform {

void NavLink::UpdateLink() {
  if (IsActiveAndEnabled()) GetWorld().GetSystem<NavWorld>().UpdateLink(*this);
}

NavLinkData NavLink::WorldLink() const {
  NavLinkData data;
  data.start = transform().TransformPoint(StartPoint);
  data.end = transform().TransformPoint(EndPoint);
  // Detour needs some radius to find the polygons at the ends.
  data.radius = std::max(Width * 0.5f, nav_config::kCellSize);
  data.bidirectional = Bidirectional;
  return data;
}

void NavLink::OnEnable() { GetWorld().GetSystem<NavWorld>().AddLink(*this); }

void NavLink::OnDisable() {
  if (NavWorld* nav = GetWorld().FindSystem<NavWorld>()) nav->RemoveLink(*this);
}

}  // namespace platform
