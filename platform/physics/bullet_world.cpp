/*
 * Mirrors colliders, rigidbodies and joints into a Bullet dynamics world and carries simulated
 * poses back to the transforms. Adding or changing an object just marks its entry; the Bullet work
 * waits for Sync, which handles colliders, then bodies, then joints, because each stage builds on
 * the one before. Step syncs, applies requested moves, simulates once and writes back. Transform
 * versions tell a pose already taken from one still to be copied. Bullet keeps raw pointers to
 * shapes, bodies and constraints, so these must leave its world before they are freed.
 */
#include "platform/physics/bullet_world.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/time/clock.h"

namespace platform {
namespace {

// Bullet treats a mass of zero as static; a dynamic body always weighs something.
constexpr float kMinimumMass = 1e-4f;

// A kinematic body gives 0 whatever its mass field holds, so changing that field does not make
// SyncBody rebuild it.
float EffectiveMass(const Rigidbody& rigidbody) {
  return rigidbody.isKinematic ? 0.0f : std::max(rigidbody.mass.Get(), kMinimumMass);
}

// Our drag takes `drag * dt` of the velocity each step; Bullet's damping keeps (1 - d)^dt of it.
float BulletDamping(float drag, float dt) {
  // With drag 1 and dt 0.02, kept is 0.98 and the damping is 1 - 0.98^50, about 0.636; Bullet then
  // keeps (1 - 0.636)^0.02 = 0.98 per step. Negative drag counts as none, and drag * dt of 1 or
  // more stops the body outright. dt must be above zero.
  const float kept = std::clamp(1.0f - std::max(drag, 0.0f) * dt, 0.0f, 1.0f);
  return 1.0f - std::pow(kept, 1.0f / dt);
}

// Puts the smaller id first, so (7, 3) and (3, 7) are the same entry in ignored_ whichever way
// round the caller names them.
std::pair<std::uint64_t, std::uint64_t> PairKey(std::uint64_t a, std::uint64_t b) {
  return a < b ? std::pair(a, b) : std::pair(b, a);
}

// Bullet multiplies motion on each axis by its factor: a set bit gives 0 and locks the axis, a
// clear bit gives 1 and leaves it free.
btVector3 Factors(int constraints, int x, int y, int z) {
  return btVector3((constraints & x) ? 0 : 1, (constraints & y) ? 0 : 1, (constraints & z) ? 0 : 1);
}

}  // namespace

BulletWorld::BulletWorld()
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      dynamics_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          configuration_.get())),
      matrix_(LayerCollisionMatrix::FromContent()) {
  // The filter is in place before any object enters the world, so no pair can be cached without
  // passing ShouldCollide.
  filter_.world = this;
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
  dynamics_->setGravity(ToBt(gravity_));
}

// The entries are declared after dynamics_ and so are destroyed before it. Everything is taken out
// of the Bullet world here, constraints first because they refer to bodies, or that world would be
// left with pointers to freed objects.
BulletWorld::~BulletWorld() {
  for (auto& [joint, entry] : joints_) DropJoint(*entry);
  for (auto& [rigidbody, body] : bodies_) {
    if (body->body) dynamics_->removeRigidBody(body->body.get());
  }
  for (auto& [collider, entry] : colliders_) {
    if (entry->object) dynamics_->removeCollisionObject(entry->object.get());
  }
}

void BulletWorld::Add(Collider& collider) {
  // The entry lives on the heap because info, watched_ and the dirty sets keep its address, which
  // must survive a rehash of the map. Adding a collider twice changes nothing.
  auto& entry = colliders_[&collider];
  if (entry) return;
  entry = std::make_unique<ColliderEntry>();
  entry->collider = &collider;
  entry->info.collider = entry.get();
  watched_[&collider.transform()].colliders.push_back(entry.get());
  Watch(collider.transform());
  dirtyColliders_.insert(entry.get());
}

void BulletWorld::Remove(Collider& collider) {
  auto it = colliders_.find(&collider);
  if (it == colliders_.end()) return;
  ColliderEntry* entry = it->second.get();
  // Detach comes before the entry is erased: it takes the shape out of the body's compound while
  // the shape still exists.
  Detach(*entry);
  dirtyColliders_.erase(entry);
  std::erase(watched_[&collider.transform()].colliders, entry);
  Unwatch(collider.transform());
  colliders_.erase(it);
}

void BulletWorld::Add(Rigidbody& rigidbody) {
  auto& body = bodies_[&rigidbody];
  if (body) return;
  body = std::make_unique<BodyEntry>();
  body->rigidbody = &rigidbody;
  body->info.body = body.get();
  watched_[&rigidbody.transform()].body = body.get();
  Watch(rigidbody.transform());
  dirtyBodies_.insert(body.get());
  // Colliders at or below this object may now belong to this rigidbody instead of one higher up,
  // or instead of standing alone, so they look up their owner at the next Sync.
  MarkSubtree(rigidbody.transform());
}

void BulletWorld::Watch(Transform& transform) { transform.SetWatcher(this); }

void BulletWorld::Unwatch(Transform& transform) {
  auto it = watched_.find(&transform);
  // Several colliders and a rigidbody can share one transform; the watcher stays until the last of
  // them has gone.
  if (it == watched_.end() || !it->second.colliders.empty() || it->second.body) return;
  watched_.erase(it);
  changed_.erase(&transform);
  transform.SetWatcher(nullptr);
}

// Walks the whole subtree without recursion and does not stop at nested rigidbodies. Colliders
// whose owner turns out to be the same are not reattached.
void BulletWorld::MarkSubtree(const Transform& root) {
  std::vector<const Transform*> stack{&root};
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    if (auto it = watched_.find(t); it != watched_.end()) {
      for (ColliderEntry* entry : it->second.colliders) dirtyColliders_.insert(entry);
    }
    for (const Transform* child : t->Children()) stack.push_back(child);
  }
}

void BulletWorld::MarkAllBodies() {
  for (auto& [rigidbody, body] : bodies_) dirtyBodies_.insert(body.get());
}

// Only notes the transform, so many moves between two syncs cost one update.
void BulletWorld::TransformChanged(Transform& transform) { changed_.insert(&transform); }

void BulletWorld::MarkChanged(const Collider& collider) {
  if (ColliderEntry* entry = Find(collider)) dirtyColliders_.insert(entry);
}

void BulletWorld::MarkChanged(const Rigidbody& rigidbody) {
  if (auto it = bodies_.find(&rigidbody); it != bodies_.end()) dirtyBodies_.insert(it->second.get());
}

void BulletWorld::MarkChanged(const Joint& joint) {
  if (auto it = joints_.find(&joint); it != joints_.end()) dirtyJoints_.insert(it->second.get());
}

void BulletWorld::Remove(Rigidbody& rigidbody) {
  auto it = bodies_.find(&rigidbody);
  if (it == bodies_.end()) return;
  BodyEntry& body = *it->second;
  vehicles_.Remove(rigidbody);
  // Joints touching this body at either end lose their constraint before the body is freed.
  // DropJoint also marks them, so the next Sync tries to build them again.
  for (auto& [joint, entry] : joints_) {
    if (entry->a == &rigidbody || entry->b == &rigidbody) DropJoint(*entry);
  }
  if (body.body) dynamics_->removeRigidBody(body.body.get());
  std::erase(interpolated_, &body);
  for (ColliderEntry* child : body.children) {
    // The body entry is about to be freed, so this pointer must be cleared or the child's next
    // Detach would follow it.
    child->body = nullptr;
    child->attached = nullptr;
    child->built = false;  // it stands on its own again at the next sync
  }
  // Standalone triggers that moved with this body stop naming it. They are below it, or marked
  // already when they left it.
  MarkSubtree(rigidbody.transform());
  for (ColliderEntry* entry : dirtyColliders_) {
    if (entry->attached == &rigidbody) entry->built = false;
  }
  dirtyBodies_.erase(&body);
  watched_[&rigidbody.transform()].body = nullptr;
  Unwatch(rigidbody.transform());
  bodies_.erase(it);
}

void BulletWorld::Sync() {
  // Code may have moved an interpolated body since the physics last showed it.
  for (BodyEntry* body : interpolated_) TakeMoveByCode(*body);
  // Changed transforms become marks on the entries that live on them; the version checks later
  // decide whether there is a pose to copy.
  for (const Transform* t : changed_) {
    auto it = watched_.find(t);
    if (it == watched_.end()) continue;
    for (ColliderEntry* entry : it->second.colliders) dirtyColliders_.insert(entry);
    if (it->second.body) dirtyBodies_.insert(it->second.body);
  }
  changed_.clear();
  // Syncing may mark more (a collider's body); the marks are swapped out first, and the sets keep
  // their memory from step to step.
  SyncEach(dirtyColliders_, syncingColliders_, [this](ColliderEntry* entry) { SyncCollider(*entry); });
  SyncEach(dirtyBodies_, syncingBodies_, [this](BodyEntry* body) { SyncBody(*body); });
  SyncEach(dirtyJoints_, syncingJoints_, [this](JointEntry* entry) {
    SyncJoint(*entry);
    // A joint still waiting for its rigidbody tries again.
    if (!entry->constraint) dirtyJoints_.insert(entry);
  });
}

void BulletWorld::Add(Joint& joint) {
  auto& entry = joints_[&joint];
  if (!entry) {
    entry = std::make_unique<JointEntry>();
    entry->joint = &joint;
  }
  dirtyJoints_.insert(entry.get());
}

void BulletWorld::Remove(Joint& joint) {
  auto it = joints_.find(&joint);
  if (it == joints_.end()) return;
  DropJoint(*it->second);
  // DropJoint has just marked the entry, so this must follow it, or dirtyJoints_ would keep a
  // pointer to a freed entry.
  dirtyJoints_.erase(it->second.get());
  joints_.erase(it);
}

// Takes the constraint out of the Bullet world before freeing it, and marks the joint for another
// try. When SyncJoint calls this, the mark lands in the set for the next Sync, not the one being
// walked.
void BulletWorld::DropJoint(JointEntry& entry) {
  if (entry.constraint) dynamics_->removeConstraint(entry.constraint.get());
  entry.constraint.reset();
  entry.a = entry.b = nullptr;
  dirtyJoints_.insert(&entry);
}

void BulletWorld::SyncJoint(JointEntry& entry) {
  Joint& joint = *entry.joint;
  const Rigidbody* connected = joint.connectedBody.Get().Get();
  // A live constraint stays while the joint asks for the same connected body; anchor, axis and
  // break limits are read only when one is built.
  if (entry.constraint && connected == entry.b) return;
  DropJoint(entry);
  Rigidbody* own = joint.GetComponent<Rigidbody>();
  auto a = own ? bodies_.find(own) : bodies_.end();
  if (a == bodies_.end() || !a->second->body) {
    Log::Limited(LogLevel::Warning, "joint-without-body", "A joint needs a rigidbody on its own object", 5.0);
    return;
  }
  // A connected rigidbody that is not registered here is treated like none: the joint then holds
  // on to the world.
  auto b = connected ? bodies_.find(connected) : bodies_.end();
  BodyEntry* other = b == bodies_.end() ? nullptr : b->second.get();
  const Transform& t = joint.transform();
  const Vector3 axisWorld = Normalized(t.TransformDirection(joint.axis));
  // The joint's frame in world space sits at the anchor, turned so that axis::Right points along
  // the joint's axis. A zero axis has no direction and leaves the frame unturned.
  const btTransform frame = ToBt(t.TransformPoint(joint.anchor),
                                 SqrMagnitude(axisWorld) > 0 ? FromToRotation(axis::Right, axisWorld) : Identity());
  btRigidBody& bodyB = other ? *other->body : btTypedConstraint::getFixedBody();
  // Bullet wants each frame relative to its body's centre of mass. The fixed body stands at the
  // origin unrotated, so for it the world frame is already the local one.
  const btTransform frameB = other ? BodyFrame(*other).inverse() * frame : frame;
  entry.constraint = joint.Build(*a->second->body, bodyB, BodyFrame(*a->second).inverse() * frame, frameB);
  // Bullet has one threshold, an impulse, so the smaller limit rules and is multiplied by the step
  // time. With limits 100 and 50 and a step of 0.02, the joint breaks at 50 * 0.02 = 1. If both
  // are infinite, Bullet's own unlimited default stays.
  const float limit = std::min(joint.breakForce, joint.breakTorque);
  if (std::isfinite(limit)) entry.constraint->setBreakingImpulseThreshold(std::max(limit, 0.0f) * Clock::kFixedDeltaTime);
  dynamics_->addConstraint(entry.constraint.get(), !joint.enableCollision);
  entry.a = own;
  entry.b = connected;
}

std::vector<Ref<Joint>> BulletWorld::BrokenJoints() const {
  std::vector<Ref<Joint>> broken;
  for (const auto& [joint, entry] : joints_) {
    // Bullet disables a constraint whose impulse passes the threshold but leaves it in the world,
    // so the joint stays registered here until Remove is called.
    if (entry->constraint && !entry->constraint->isEnabled()) broken.emplace_back(entry->joint);
  }
  return broken;
}

void BulletWorld::SyncCollider(ColliderEntry& entry) {
  Collider& collider = *entry.collider;
  const Transform& transform = collider.transform();
  const bool moved = transform.Version() != entry.version;
  Rigidbody* attached = collider.AttachedRigidbody();
  // A rigidbody not registered in this world counts as none; Attach relies on this, because it
  // looks the body up with at().
  if (attached && !bodies_.count(attached)) attached = nullptr;
  const Vector3 scale = moved ? transform.LossyScale() : entry.scale;
  const Collider::ShapeKey key = collider.Key();
  const int layer = collider.gameObject().Layer();
  const bool shapeChanged = !entry.built || key != entry.key || scale != entry.scale;
  if (shapeChanged || attached != entry.attached || collider.isTrigger != entry.trigger) {
    // The old object or compound still points at the current shape, so it must let go before the
    // shape is replaced below.
    Detach(entry);
    if (shapeChanged) {
      entry.shape = BuiltShape();
      collider.BuildShape(entry.shape, scale);
      // Bullet needs some shape to work with, so a collider that builds none gets an empty one.
      if (!entry.shape.Shape()) entry.shape.Add<btEmptyShape>();
    }
    entry.key = key;
    entry.scale = scale;
    entry.attached = attached;
    entry.trigger = collider.isTrigger;
    entry.layer = layer;
    Attach(entry);
    entry.built = true;
  } else if (layer != entry.layer) {
    entry.layer = layer;
    // Leaving and re-entering makes Bullet filter the pairs again. A collider inside a compound
    // has no object of its own and collides on its body's layer.
    if (entry.object) Readd(entry);
  } else if (moved) {
    if (entry.body) {
      MoveChild(*entry.body, entry);
    } else if (entry.object) {
      PlaceStandalone(entry);
      dynamics_->updateSingleAabb(entry.object.get());
    }
  }
  entry.version = transform.Version();
  const PhysicsMaterial& material = collider.material;
  if (entry.object) {
    entry.object->setFriction(material.friction);
    entry.object->setRestitution(material.bounciness);
  }
  // The body takes its material from its first collider.
  if (entry.body) dirtyBodies_.insert(entry.body);
}

void BulletWorld::MoveChild(BodyEntry& body, const ColliderEntry& child) {
  const auto it = std::find(body.children.begin(), body.children.end(), &child);
  const int index = static_cast<int>(it - body.children.begin());
  // The position in children is also the compound's child index, but only while no rebuild is
  // pending. With one pending, nothing is lost by returning: RebuildBody takes every child's pose
  // afresh.
  if (body.rebuild || !body.compound || index >= body.compound->getNumChildShapes()) return;
  body.compound->updateChildTransform(index, ChildLocal(body, child));
  dynamics_->updateSingleAabb(body.body.get());
}

// An attached entry has either its own object or a body, never both; afterwards it has neither. An
// entry that was never attached passes through unchanged.
void BulletWorld::Detach(ColliderEntry& entry) {
  if (entry.object) {
    dynamics_->removeCollisionObject(entry.object.get());
    entry.object.reset();
  }
  if (BodyEntry* body = entry.body) {
    body->children.erase(std::remove(body->children.begin(), body->children.end(), &entry), body->children.end());
    entry.body = nullptr;
    // The compound still points at this collider's shape: rebuild it before anything reads it.
    RebuildBody(*body);
    dirtyBodies_.insert(body);
  }
}

void BulletWorld::Attach(ColliderEntry& entry) {
  // Solid colliders under a rigidbody only join its list here; SyncBody builds the compound later
  // in the same Sync, so ten new colliders cost one rebuild.
  if (entry.attached && !entry.trigger) {
    BodyEntry& body = *bodies_.at(entry.attached);
    body.children.push_back(&entry);
    entry.body = &body;
    body.rebuild = true;
    dirtyBodies_.insert(&body);
    return;
  }
  entry.object = std::make_unique<btCollisionObject>();
  entry.object->setCollisionShape(entry.shape.Shape());
  entry.object->setUserPointer(&entry.info);
  int flags = entry.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  // A trigger moving with a body is kinematic, so it also meets static colliders.
  flags |= entry.attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  entry.object->setCollisionFlags(flags);
  // Bullet skips pairs in which neither object is active, so a trigger that fell asleep would miss
  // static colliders.
  if (entry.attached) entry.object->setActivationState(DISABLE_DEACTIVATION);
  // The pose must be set before the object is added, because Bullet computes its bounding box on
  // entry. The masks let everything through; layers are left to ShouldCollide.
  PlaceStandalone(entry);
  dynamics_->addCollisionObject(entry.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void BulletWorld::PlaceStandalone(ColliderEntry& entry) {
  const Transform& t = entry.collider->transform();
  const Quaternion rotation = t.Rotation();
  // The offset is worked out from entry.scale and turned with the object, so entry.scale must be
  // current before this is called.
  const Vector3 position = t.Position() + rotation * entry.collider->Offset(entry.scale);
  entry.object->setWorldTransform(ToBt(position, rotation));
}

void BulletWorld::Readd(ColliderEntry& entry) {
  dynamics_->removeCollisionObject(entry.object.get());
  dynamics_->addCollisionObject(entry.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void BulletWorld::SyncBody(BodyEntry& body) {
  Rigidbody& rigidbody = *body.rigidbody;
  const Transform& transform = rigidbody.transform();
  TrackInterpolation(body);
  // Compares with the values the Bullet body was last built with. A layer change also needs a
  // rebuild, since only re-entering the world filters its pairs again.
  if (EffectiveMass(rigidbody) != body.mass || rigidbody.isKinematic != body.kinematic ||
      rigidbody.gameObject().Layer() != body.layer || rigidbody.CenterOfMass() != body.centerOfMass) {
    body.rebuild = true;
  }
  if (body.rebuild || !body.body) {
    RebuildBody(body);
  } else if (transform.Version() != body.version) {
    const btTransform frame = BodyFrame(body);
    body.body->setWorldTransform(frame);
    body.body->setInterpolationWorldTransform(frame);
    body.body->activate(true);
    dynamics_->updateSingleAabb(body.body.get());
  }
  body.version = transform.Version();
  btRigidBody& b = *body.body;
  const float dt = Clock::kFixedDeltaTime;
  b.setDamping(BulletDamping(rigidbody.drag, dt), BulletDamping(rigidbody.angularDrag, dt));
  b.setLinearFactor(Factors(rigidbody.constraints, kFreezePositionX, kFreezePositionY, kFreezePositionZ));
  b.setAngularFactor(Factors(rigidbody.constraints, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ));
  // Gravity is kept per body, which is why SetGravity marks all of them. Bullet turns the
  // acceleration into a force using the mass, so this has to follow any rebuild.
  b.setGravity(rigidbody.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
  if (!body.children.empty()) {
    const PhysicsMaterial& material = body.children.front()->collider->material;
    b.setFriction(material.friction);
    b.setRestitution(material.bounciness);
  }
}

// A Bullet body's origin is its centre of mass. An unrotated object at (0, 1, 0) with centre (0,
// 0.5, 0) gives a frame at (0, 1.5, 0). This uses the centre stored at the last build, so the
// frame matches the compound.
btTransform BulletWorld::BodyFrame(const BodyEntry& body) const {
  const Transform& t = body.rigidbody->transform();
  const Quaternion rotation = t.Rotation();
  return ToBt(t.Position() + rotation * body.centerOfMass, rotation);
}

btTransform BulletWorld::ChildLocal(const BodyEntry& body, const ColliderEntry& child) const {
  const Transform& t = child.collider->transform();
  const Quaternion rotation = t.Rotation();
  const Vector3 position = t.Position() + rotation * child.collider->Offset(child.scale);
  // The collider's world pose seen from the body's frame: with the frame at (0, 1.5, 0) and a
  // collider at (0, 1, 0), both unrotated, the child sits at (0, -0.5, 0).
  return BodyFrame(body).inverse() * ToBt(position, rotation);
}

void BulletWorld::RebuildBody(BodyEntry& body) {
  Rigidbody& rigidbody = *body.rigidbody;
  // The body leaves the world while its mass, flags and shape change, because Bullet sorts and
  // filters bodies as they enter. The same btRigidBody is reused, so its velocity and the
  // constraints pointing at it survive.
  if (body.body && body.body->isInWorld()) dynamics_->removeRigidBody(body.body.get());
  body.mass = EffectiveMass(rigidbody);
  body.kinematic = rigidbody.isKinematic;
  body.layer = rigidbody.gameObject().Layer();
  body.centerOfMass = rigidbody.CenterOfMass();

  auto compound = std::make_unique<btCompoundShape>();
  for (ColliderEntry* child : body.children) compound->addChildShape(ChildLocal(body, *child), child->shape.Shape());
  btCollisionShape* shape = body.children.empty() ? static_cast<btCollisionShape*>(&body.empty) : compound.get();
  btVector3 inertia(0, 0, 0);
  if (body.mass > 0) {
    if (body.children.empty()) {
      // A solid ball has inertia 0.4 * m * r^2, and with r = 0.5 that is 0.1 * m; an empty shape
      // gives Bullet no inertia to compute.
      inertia = btVector3(1, 1, 1) * (0.1f * body.mass);  // a solid ball of half a metre
    } else {
      compound->calculateLocalInertia(body.mass, inertia);
    }
  }
  if (!body.body) {
    body.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(body.mass, nullptr, shape, inertia));
    body.body->setUserPointer(&body.info);
  } else {
    body.body->setCollisionShape(shape);
    body.body->setMassProps(body.mass, inertia);
    body.body->updateInertiaTensor();
  }
  // The old compound is freed here, which is possible only because the body was switched to the
  // new shape above.
  body.compound = std::move(compound);
  const btTransform frame = BodyFrame(body);
  body.body->setWorldTransform(frame);
  body.body->setInterpolationWorldTransform(frame);
  // Both bits are set first so that the XOR can only clear them: a kinematic body keeps just the
  // kinematic bit, a dynamic one keeps neither.
  int flags = body.body->getCollisionFlags() | btRigidBody::CF_STATIC_OBJECT | btRigidBody::CF_KINEMATIC_OBJECT;
  flags ^= body.kinematic ? btRigidBody::CF_STATIC_OBJECT : (btRigidBody::CF_STATIC_OBJECT | btRigidBody::CF_KINEMATIC_OBJECT);
  body.body->setCollisionFlags(flags);
  // Without this flag, adding the body would overwrite its own gravity with the world's, even
  // where useGravity is off.
  body.body->setFlags(body.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // Forced, because the plain setter refuses to leave DISABLE_DEACTIVATION, and a body that stops
  // being kinematic must be able to sleep again.
  body.body->forceActivationState(body.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  body.body->activate(true);
  AddToWorld(body);
  body.rebuild = false;
  body.version = rigidbody.transform().Version();
}

void BulletWorld::AddToWorld(BodyEntry& body) {
  dynamics_->addRigidBody(body.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

BodyEntry* BulletWorld::Find(const Rigidbody& rigidbody) {
  auto it = bodies_.find(&rigidbody);
  if (it == bodies_.end()) return nullptr;
  // New colliders may still belong to its compound.
  if (!it->second->body || it->second->rebuild || !dirtyColliders_.empty() || dirtyBodies_.count(it->second.get())) {
    Sync();
  }
  return it->second->body ? it->second.get() : nullptr;
}

ColliderEntry* BulletWorld::Find(const Collider& collider) {
  auto it = colliders_.find(&collider);
  return it == colliders_.end() ? nullptr : it->second.get();
}

ColliderEntry* BulletWorld::ColliderOf(const btCollisionObject* object, int index) const {
  const auto* info = object ? static_cast<const ObjectInfo*>(object->getUserPointer()) : nullptr;
  if (!info) return nullptr;
  if (info->collider) return info->collider;
  const auto& children = info->body->children;
  // A lone child is the answer whatever the index, even -1. With three children, index 3 or -1
  // gives null.
  if (children.size() == 1) return children.front();
  return index >= 0 && static_cast<std::size_t>(index) < children.size() ? children[static_cast<std::size_t>(index)]
                                                                          : nullptr;
}

void BulletWorld::Step(float dt) {
  TakeBackSimulatedPoses();
  // From here on every registered body has a Bullet body, which ApplyMoves and WriteBack use
  // without checking.
  Sync();
  RecordPoses(true);
  ApplyMoves(dt);
  vehicles_.BeforeStep(dt);
  // Zero substeps makes Bullet advance by exactly one step of dt, with no time carried over to the
  // next call.
  dynamics_->stepSimulation(dt, 0, dt);
  vehicles_.AfterStep(dt);
  WriteBack();
  RecordPoses(false);
}

void BulletWorld::ApplyMoves(float dt) {
  for (auto& [key, body] : bodies_) {
    Rigidbody& rigidbody = *body->rigidbody;
    btRigidBody& b = *body->body;
    body->movedThisStep = rigidbody.movePosition_ || rigidbody.moveRotation_;
    if (!body->movedThisStep) {
      if (body->kinematic) {
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
      }
      continue;
    }
    Transform& t = rigidbody.transform();
    const btTransform from = b.getWorldTransform();
    // A request for only a position keeps the current rotation, and the other way round. Requests
    // are cleared afterwards, so each is applied once.
    t.SetPositionAndRotation(rigidbody.movePosition_.value_or(t.Position()), rigidbody.moveRotation_.value_or(t.Rotation()));
    rigidbody.movePosition_.reset();
    rigidbody.moveRotation_.reset();
    const btTransform to = BodyFrame(*body);
    if (body->kinematic) {
      // Bullet pushes others with the body's velocity; give it the one that covers the move.
      btVector3 linear, angular;
      btTransformUtil::calculateVelocity(from, to, dt, linear, angular);
      b.setLinearVelocity(linear);
      b.setAngularVelocity(angular);
    }
    b.setWorldTransform(to);
    b.setInterpolationWorldTransform(to);
    // Setting the transform also reported it as changed; recording its version keeps the next Sync
    // from taking this move for one made by code.
    body->version = t.Version();
    dynamics_->updateSingleAabb(&b);
    // The move carried the body's colliders along.
    for (ColliderEntry* child : body->children) child->version = child->collider->transform().Version();
  }
}

void BulletWorld::WriteBack() {
  for (auto& [key, body] : bodies_) {
    btRigidBody& b = *body->body;
    // Kinematic bodies follow their transform rather than lead it, and sleeping bodies have not
    // moved, so neither is written.
    if (body->kinematic || !b.isActive()) continue;
    const btTransform& frame = b.getWorldTransform();
    const Quaternion rotation = FromBt(frame.getRotation());
    // Undoes BodyFrame: an unrotated frame at (0, 1.5, 0) with centre (0, 0.5, 0) puts the
    // transform back at (0, 1, 0).
    SetPoseQuietly(*body, {FromBt(frame.getOrigin()) - rotation * body->centerOfMass, rotation});
  }
}

void BulletWorld::SetLayerIgnore(int a, int b, bool ignore) {
  matrix_.SetIgnore(a, b, ignore);
  // Objects standing alone are filtered again at once; bodies wait for the rebuild in the next
  // Sync.
  for (auto& [key, entry] : colliders_) {
    if (entry->object) Readd(*entry);
  }
  for (auto& [key, body] : bodies_) {
    if (body->body) body->rebuild = true;
  }
  MarkAllBodies();
}

void BulletWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  // Stored by instance id, so the pair can be set before either collider is in this world.
  const auto pair = PairKey(a.InstanceId(), b.InstanceId());
  if (ignore) {
    ignored_.insert(pair);
  } else {
    ignored_.erase(pair);
  }
  // Settles first whether each collider stands alone or belongs to a compound, which decides how
  // it is filtered again below.
  Sync();
  // Pairs Bullet already holds are only filtered again when the objects re-enter the world.
  for (const Collider* c : {&a, &b}) {
    ColliderEntry* entry = Find(*c);
    if (!entry) continue;
    if (entry->object) Readd(*entry);
    if (entry->body) RebuildBody(*entry->body);
  }
}

bool BulletWorld::ShouldCollide(const ObjectInfo& a, const ObjectInfo& b) const {
  const Rigidbody* ra = a.body ? a.body->rigidbody : a.collider->attached;
  const Rigidbody* rb = b.body ? b.body->rigidbody : b.collider->attached;
  if (ra == rb) return false;  // two static colliders, or parts of one body
  // A compound collides on the layer of its rigidbody's object, whatever layers its child
  // colliders are on.
  const int la = a.body ? a.body->layer : a.collider->layer;
  const int lb = b.body ? b.body->layer : b.collider->layer;
  if (!matrix_.Collides(la, lb)) return false;
  // The empty test comes first because Ignored copies both child lists for each pair it is asked
  // about.
  return ignored_.empty() || !Ignored(a, b);
}

// Bullet pairs whole compounds, so one ignored pair decides for both objects: if a body has
// colliders 1 and 2, ignoring 1 against 3 also keeps 2 from meeting 3.
bool BulletWorld::Ignored(const ObjectInfo& a, const ObjectInfo& b) const {
  auto parts = [](const ObjectInfo& info) {
    return info.body ? info.body->children : std::vector<ColliderEntry*>{info.collider};
  };
  for (const ColliderEntry* x : parts(a)) {
    for (const ColliderEntry* y : parts(b)) {
      if (ignored_.count(PairKey(x->collider->InstanceId(), y->collider->InstanceId()))) return true;
    }
  }
  return false;
}

bool BulletWorld::PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
  const auto* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
  const auto* a = static_cast<const ObjectInfo*>(o0->getUserPointer());
  const auto* b = static_cast<const ObjectInfo*>(o1->getUserPointer());
  // Objects without a user pointer were not set up by this class, so they collide with everything.
  if (!a || !b) return true;
  return world->ShouldCollide(*a, *b);
}

}  // namespace platform
