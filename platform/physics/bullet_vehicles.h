// The raycast vehicles of one Bullet world: one per rigidbody with wheels below it. Wheel settings
// go to Bullet before each step and wheel state comes back after it.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace platform {

class BulletWorld;
class Rigidbody;
class WheelCollider;
struct ColliderEntry;

class BulletVehicles {
 public:
  explicit BulletVehicles(BulletWorld& bullet) : bullet_(bullet) {}
  ~BulletVehicles();
  BulletVehicles(const BulletVehicles&) = delete;
  BulletVehicles& operator=(const BulletVehicles&) = delete;

  void Add(WheelCollider& wheel);
  void Remove(WheelCollider& wheel);
  // The body is going away: its vehicle goes first.
  void Remove(const Rigidbody& rigidbody);
  void BeforeStep(float dt);
  void AfterStep(float dt);

 private:
  // Suspension rays see every solid collider but the vehicle's own.
  class Raycaster : public btVehicleRaycaster {
   public:
    Raycaster(BulletWorld& bullet, const Rigidbody& chassis) : bullet_(bullet), chassis_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    std::vector<const ColliderEntry*> hits;  // one per ray of the step, in wheel order

   private:
    BulletWorld& bullet_;
    const Rigidbody& chassis_;
  };
  struct Vehicle {
    std::unique_ptr<Raycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRigidBody* chassis = nullptr;
    std::vector<WheelCollider*> wheels;
  };

  void Rebuild();
  void Drop(Vehicle& vehicle);

  BulletWorld& bullet_;
  std::unordered_set<WheelCollider*> wheels_;
  std::unordered_map<const Rigidbody*, Vehicle> vehicles_;
  bool dirty_ = false;
};

}  // namespace platform
