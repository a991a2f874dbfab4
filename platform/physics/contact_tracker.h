// Finds which pairs of colliders touch after a simulation step and delivers the enter, stay and exit
// callbacks for them, once Bullet has finished iterating, to both sides.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/object/ref.h"
#include "platform/physics/collision.h"

namespace platform {

class BulletWorld;
class Collider;
class Rigidbody;

class ContactTracker {
 public:
  void Update(BulletWorld& bullet);
  // Forgets pairs with a collider that left the simulation; no exit is delivered for them.
  void Forget(const Collider& collider);

 private:
  enum class Phase { Enter, Stay, Exit };
  struct Side {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
  };
  struct Touch {
    Side a, b;  // a has the lower instance id
    bool trigger = false;
    Collision forA;  // what a receives; b's view is derived from it
  };
  using Key = std::pair<std::uint64_t, std::uint64_t>;

  std::map<Key, Touch> Collect(BulletWorld& bullet) const;
  static void Deliver(const Touch& touch, Phase phase);
  static void DeliverTo(const Side& self, const Side& other, const Touch& touch, const Collision* collision,
                        Phase phase);

  std::map<Key, Touch> touching_;
};

}  // namespace platform
