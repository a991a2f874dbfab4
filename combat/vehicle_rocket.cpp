/*
 * Turns a vehicle shot into a rocket in the world: it checks the load and the sent pose, creates
 * the copy, aims it, credits it to the sender and spawns it on the network. It returns true once a
 * copy exists, and lowers no ammunition itself.
 */
#include "combat/vehicle_rocket.h"

#include <cmath>
#include <string>

#include "combat/projectile_collisions.h"
#include "combat/remote_point_reach.h"
#include "combat/rocket.h"
#include "platform/base/log.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"

namespace {

bool Finite(platform::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool FireVehicleRocket(const platform::TemplateRef& rocket, platform::Vector3 position, platform::Vector3 direction,
                       const platform::Transform& muzzle, std::int32_t ammunition, std::uint64_t sender,
                       platform::GameObject& vehicle) {
  if (ammunition < 1 || rocket.Empty()) return false;
  // A near-zero direction is refused because it gives no heading: normalizing it below would
  // divide by almost nothing.
  if (!Finite(position) || !Finite(direction) || platform::SqrMagnitude(direction) < 1e-6f ||
      platform::Distance(position, muzzle.Position()) > kRemotePointReach) {
    platform::Log::Warning("A shot from client " + std::to_string(sender) + " that is not finite or out of reach was refused",
                           vehicle.Name());
    return false;
  }
  platform::GameObject* copy = platform::Content::Instantiate(vehicle.GetWorld(), rocket.path);
  if (!copy) return false;
  IgnoreBody(*copy, &vehicle);
  auto* launched = copy->GetComponent<Rocket>();
  const platform::Vector3 along = platform::Normalized(direction);
  copy->transform().SetPositionAndRotation(position, platform::LookRotation(launched && launched->invert ? -along : along));
  if (launched) launched->owner = sender;
  if (auto* object = copy->GetComponent<platform::NetworkObject>()) {
    if (object->Template.empty()) object->Template = rocket.path;
    // Pose and owner are set before this, so the rocket enters the network already aimed and
    // credited.
    if (!object->IsSpawned()) object->SpawnWithOwnership(sender);
  }
  return true;
}
