/*
 * Lists, for each navigation component, the fields the type registry knows; a new setting must be
 * added here to be registered.
 */
#include "platform/nav/nav_types.h"

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_link.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/nav/nav_surface.h"
#include "platform/object/type_registry.h"

namespace platform {

void RegisterNavTypes(TypeRegistry& registry) {
  // The names stand in the order of the enum's values, 0 and 1.
  registry.Enum<NavCollectObjects>({"All", "Children"});
  RUBBLE_COMPONENT(registry, NavSurface, CollectObjects, LayerMask, BuildOnCreate);
  RUBBLE_COMPONENT(registry, NavAgent, Speed, Acceleration, AngularSpeed, StoppingDistance, Radius, Height);
  RUBBLE_COMPONENT(registry, NavLink, StartPoint, EndPoint, Width, CostModifier, Bidirectional);
  RUBBLE_COMPONENT(registry, NavObstacle, Center, Size);
}

}  // namespace platform
