/*
 * Resolves the other side's object through its handle, giving null when no collider is left.
 */
#include "platform/physics/collision.h"

#include "platform/object/game_object.h"
#include "platform/physics/collider.h"

namespace platform {

GameObject* Collision::gameObject() const {
  Collider* other = collider.Get();
  return other ? &other->gameObject() : nullptr;
}

}  // namespace platform
