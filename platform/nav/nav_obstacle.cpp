/*
 * Registers the obstacle with NavWorld while enabled, keeping the returned id for its removal, and
 * computes the world box on request.
 */
#include "platform/nav/nav_obstacle.h"

#include <cmath>

#include "platform/nav/nav_world.h"
#include "platform/object/world.h"

namespace platform {

NavObstacle::Box NavObstacle::WorldBox() const {
  const Transform& t = transform();
  const Vector3 forward = t.Forward();
  // abs keeps the half extents positive under a mirroring scale: size 4 at scale -1 gives 2.
  return Box{t.TransformPoint(Center), glm::abs(Size * t.LossyScale()) * 0.5f, std::atan2(forward.x, forward.z)};
}

void NavObstacle::OnEnable() { id_ = GetWorld().GetSystem<NavWorld>().AddObstacle(*this); }

void NavObstacle::OnDisable() {
  if (NavWorld* nav = GetWorld().FindSystem<NavWorld>()) nav->RemoveObstacle(id_);
  id_ = 0;
}

}  // namespace platform
