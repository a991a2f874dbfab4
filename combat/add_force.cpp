/*
 * Draws every component of a push and a spin independently between two corner vectors and applies
 * both as one-off impulses; an object without a rigidbody is left as it is.
 */
#include "combat/add_force.h"

#include "platform/object/game_object.h"
#include "platform/object/random.h"
#include "platform/physics/rigidbody.h"

namespace {

platform::Vector3 Between(platform::Vector3 low, platform::Vector3 high) {
  platform::Random& random = platform::Random::Current();
  return {random.Range(low.x, high.x), random.Range(low.y, high.y), random.Range(low.z, high.z)};
}

}  // namespace

void AddForce::Start() {
  platform::Rigidbody* body = GetComponent<platform::Rigidbody>();
  if (!body) return;
  body->AddForce(Between(forceMin, forceMax), platform::ForceMode::Impulse);
  body->AddTorque(Between(angForceMin, angForceMax), platform::ForceMode::Impulse);
}
