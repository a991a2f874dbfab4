/*
 * Ties the network component types to the fields that Instantiate copies; runtime state such as
 * being spawned is not listed, so a copy starts without it.
 */
#include "platform/net/net_components.h"

#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/network_transform.h"
#include "platform/object/type_registry.h"

namespace platform {

void RegisterNetComponents(TypeRegistry& registry) {
  RUBBLE_COMPONENT(registry, NetworkObject, Template, SessionKey, DontDestroyWithOwner);
  RUBBLE_COMPONENT(registry, NetworkTransform, OwnerAuthority, Interpolate, SendRate, InterpolationSpeed);
  RUBBLE_COMPONENT(registry, NetworkManager, PlayerTemplate, ConnectionApproval);
}

}  // namespace platform
