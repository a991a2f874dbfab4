// The Bullet side of one world's physics: the dynamics world and, for every collider and rigidbody,
// the Bullet objects standing for it, kept in step with the object model by Sync.
//
// A rigidbody is one Bullet body whose shape is a compound of the solid colliders on its object and
// below it. A static collider, and every trigger, is a collision object of its own.
//
// Sync looks only at what changed since the last one: transforms report moves and layer changes
// (the world is their watcher), watched fields and new or removed parts mark their entries.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/object/ref.h"
#include "platform/physics/built_shape.h"
#include "platform/physics/bullet_vehicles.h"
#include "platform/physics/collider.h"
#include "platform/physics/layer_collision_matrix.h"

namespace platform {

class Joint;
class WheelCollider;
struct BodyEntry;
struct ColliderEntry;

// What a Bullet collision object stands for; kept as its user pointer.
struct ObjectInfo {
  ColliderEntry* collider = nullptr;  // a collider standing on its own
  BodyEntry* body = nullptr;          // a rigidbody's compound
};

struct ColliderEntry {
  Collider* collider = nullptr;
  Collider::ShapeKey key{};
  Vector3 scale{1};
  bool trigger = false;
  bool built = false;
  int layer = 0;
  std::uint64_t version = 0;  // of the transform, when the pose was last taken
  BuiltShape shape;
  Rigidbody* attached = nullptr;
  BodyEntry* body = nullptr;                  // when part of the body's compound
  std::unique_ptr<btCollisionObject> object;  // when standing on its own
  ObjectInfo info;
};

struct BodyPose {
  Vector3 position{0};
  Quaternion rotation{1, 0, 0, 0};
};

struct BodyEntry {
  Rigidbody* rigidbody = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;  // the shape of a body without colliders
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderEntry*> children;  // in the compound's child order
  ObjectInfo info;
  std::uint64_t version = 0;
  bool rebuild = true;
  bool movedThisStep = false;
  // What the Bullet body was last built with.
  float mass = 0;
  bool kinematic = false;
  int layer = 0;
  Vector3 centerOfMass{0};
  // Interpolation: the transform's pose before and after the last step, and the pose the
  // transform was last given by the physics (the blend while `showing`).
  bool interpolated = false;
  bool showing = false;
  BodyPose previous;
  BodyPose current;
  BodyPose written;
};

struct JointEntry {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  const Rigidbody* a = nullptr;
  const Rigidbody* b = nullptr;  // the connected body asked for; none holds on to the world
};

class BulletWorld : public TransformWatcher {
 public:
  BulletWorld();
  virtual ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Rigidbody& rigidbody);
  void Remove(Rigidbody& rigidbody);
  void Add(Joint& joint);
  void Remove(Joint& joint);
  void Add(WheelCollider& wheel) { vehicles_.Add(wheel); }
  void Remove(WheelCollider& wheel) { vehicles_.Remove(wheel); }

  // Brings every shape, body and pose in Bullet up to date with the objects; only marked entries
  // and moved transforms are looked at.
  void Sync();
  // A watched field changed.
  void MarkChanged(const Collider& collider);
  void MarkChanged(const Rigidbody& rigidbody);
  void MarkChanged(const Joint& joint);
  void TransformChanged(Transform& transform) override;
  // Applies pending kinematic moves, simulates one step and moves the transforms of simulated bodies.
  void Step(float dt);
  // Bodies that ask for interpolation show the pose `alpha` (0..1) of the way from the step before
  // the last to the last; the next step or query takes the simulated pose back.
  void ShowInterpolated(float alpha);
  // Joints whose constraint broke in the last step.
  std::vector<Ref<Joint>> BrokenJoints() const;

  btDiscreteDynamicsWorld& Dynamics() { return *dynamics_; }
  Vector3 Gravity() const { return gravity_; }
  void SetGravity(Vector3 gravity) {
    gravity_ = gravity;
    MarkAllBodies();
  }

  // The Bullet body of a live rigidbody, built if it was not yet; none otherwise.
  BodyEntry* Find(const Rigidbody& rigidbody);
  ColliderEntry* Find(const Collider& collider);
  // The collider a query or contact on `object` found; `index` names the compound's child.
  ColliderEntry* ColliderOf(const btCollisionObject* object, int index) const;

  const LayerCollisionMatrix& Matrix() const { return matrix_; }
  void SetLayerIgnore(int a, int b, bool ignore);
  void IgnoreCollision(const Collider& a, const Collider& b, bool ignore);
  bool ShouldCollide(const ObjectInfo& a, const ObjectInfo& b) const;

 private:
  struct PairFilter : btOverlapFilterCallback {
    const BulletWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
  };

  void SyncCollider(ColliderEntry& entry);
  void MoveChild(BodyEntry& body, const ColliderEntry& child);
  void Detach(ColliderEntry& entry);
  void Attach(ColliderEntry& entry);
  void PlaceStandalone(ColliderEntry& entry);
  void SyncBody(BodyEntry& body);
  void RebuildBody(BodyEntry& body);
  void AddToWorld(BodyEntry& body);
  void Readd(ColliderEntry& entry);
  void SyncJoint(JointEntry& entry);
  void DropJoint(JointEntry& entry);
  void ApplyMoves(float dt);
  void WriteBack();
  void TrackInterpolation(BodyEntry& body);
  bool TakeMoveByCode(BodyEntry& body);
  void TakeBackSimulatedPoses();
  void RecordPoses(bool before);
  void SetPoseQuietly(BodyEntry& body, const BodyPose& pose);
  btTransform BodyFrame(const BodyEntry& body) const;
  btTransform ChildLocal(const BodyEntry& body, const ColliderEntry& child) const;
  bool Ignored(const ObjectInfo& a, const ObjectInfo& b) const;
  void Watch(Transform& transform);
  void Unwatch(Transform& transform);
  // Colliders at or below `root` look for their rigidbody again.
  void MarkSubtree(const Transform& root);
  void MarkAllBodies();
  template <class Entry, class Fn>
  static void SyncEach(std::unordered_set<Entry*>& marked, std::unordered_set<Entry*>& syncing, Fn sync) {
    if (marked.empty()) return;
    marked.swap(syncing);
    for (Entry* entry : syncing) sync(entry);
    syncing.clear();
  }

  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  PairFilter filter_;
  Vector3 gravity_{0, -9.81f, 0};
  LayerCollisionMatrix matrix_;
  std::set<std::pair<std::uint64_t, std::uint64_t>> ignored_;
  std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> colliders_;
  std::unordered_map<const Rigidbody*, std::unique_ptr<BodyEntry>> bodies_;
  std::unordered_map<const Joint*, std::unique_ptr<JointEntry>> joints_;
  // What the next Sync looks at.
  struct Watching {
    std::vector<ColliderEntry*> colliders;
    BodyEntry* body = nullptr;
  };
  std::unordered_map<const Transform*, Watching> watched_;
  std::unordered_set<const Transform*> changed_;
  std::unordered_set<ColliderEntry*> dirtyColliders_;
  std::unordered_set<BodyEntry*> dirtyBodies_;
  std::unordered_set<JointEntry*> dirtyJoints_;
  std::unordered_set<ColliderEntry*> syncingColliders_;
  std::unordered_set<BodyEntry*> syncingBodies_;
  std::unordered_set<JointEntry*> syncingJoints_;
  std::vector<BodyEntry*> interpolated_;
  // Declared after the entries: vehicles are dropped before the bodies they ride on.
  BulletVehicles vehicles_{*this};
};

}  // namespace platform
