// The physics of one world: a platform service stepped after every FixedUpdate. It simulates,
// moves the transforms of simulated bodies, then delivers collision and trigger callbacks.
// Queries first bring the simulation up to date with transforms moved since the last step.
//
//   auto& physics = world.GetSystem<PhysicsWorld>();
//   if (auto hit = physics.Raycast(origin, forward, 100, ~Layers::Bit(17), QueryTriggers::Ignore)) ...
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/object/layers.h"
#include "platform/object/world_system.h"
#include "platform/base/bounds.h"
#include "platform/physics/raycast_hit.h"

class btCollisionShape;

namespace platform {

class BulletWorld;
class Collider;
class ContactTracker;
class Rigidbody;

// Which colliders a query may report.
using ColliderFilter = std::function<bool(const Collider&)>;

class PhysicsWorld : public WorldSystem {
 public:
  // Every layer but "Ignore Raycast".
  static constexpr LayerMask kDefaultRaycastLayers = ~(1u << 2);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  void PhysicsStep(float dt) override;
  // Bodies that ask for interpolation show their pose for the frame's time before it is drawn.
  void FrameEnd() override;

  Vector3 Gravity() const;
  void SetGravity(Vector3 gravity);

  // The nearest hit along the ray, or none.
  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                    LayerMask mask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::Include);
  // One hit per collider along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                     LayerMask mask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Include);
  // The first collider a sphere moving along the ray touches; the distance is how far it moved.
  std::optional<RaycastHit> SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance = kInfinity,
                                       LayerMask mask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Include);
  // Every collider touching the sphere, each once; radius 0 gives what touches the point. The pointers
  // live as long as the calling function. With `only`, colliders it refuses are left out before their
  // shapes are tested, which saves the exact test against a large mesh that the caller has no use for.
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, LayerMask mask = Layers::kAll,
                                       QueryTriggers triggers = QueryTriggers::Include,
                                       const ColliderFilter& only = {});
  // The capsule between the centres of its two caps.
  std::vector<Collider*> OverlapCapsule(Vector3 point0, Vector3 point1, float radius, LayerMask mask = Layers::kAll,
                                        QueryTriggers triggers = QueryTriggers::Include);
  bool CheckSphere(Vector3 center, float radius, LayerMask mask = Layers::kAll,
                   QueryTriggers triggers = QueryTriggers::Include);

  // Layers start as content/tables/layers.json says.
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  // The two colliders pass through each other. A collider that is part of a body with several
  // colliders makes its whole body ignore the other.
  void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);

  // Takes transforms moved since the last step into the simulation; queries do it themselves.
  void SyncTransforms();

  // For colliders and rigidbodies as they become live or stop being live.
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& rigidbody);
  void Unregister(Rigidbody& rigidbody);
  Bounds BoundsOf(const Collider& collider);
  // Only platform/physics uses the Bullet side.
  BulletWorld& Bullet() { return *bullet_; }

 private:
  std::vector<Collider*> Overlap(const btCollisionShape& shape, Vector3 position, Quaternion rotation, LayerMask mask,
                                 QueryTriggers triggers, const ColliderFilter& only = {});

  std::unique_ptr<BulletWorld> bullet_;
  std::unique_ptr<ContactTracker> contacts_;
};

}  // namespace platform
