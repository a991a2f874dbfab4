/*
 * Steps the Bullet world and answers rays, sweeps, overlaps and bounds from it. A query first
 * syncs, so it sees transforms moved since the last step, then hands Bullet a callback. The
 * callback maps each reported object and index to a ColliderEntry, filters it, and keeps what the
 * query needs; rays and sweeps then become RaycastHit values in world space. BulletWorld holds the
 * shared state, and ContactTracker follows it after each step.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace platform {
namespace {

// Rays and sweeps "without end" stop here: far beyond any map, near enough for float precision.
constexpr float kLongestQuery = 100000.0f;

// What a query lets through. It is tested twice: per object before the costly shape test, and per
// collider once a hit is known.
struct QueryFilter {
  LayerMask mask;
  QueryTriggers triggers;
  // Borrowed from the caller for the length of the query. A null pointer or an empty filter
  // accepts every collider.
  const ColliderFilter* only = nullptr;

  // The caller's filter runs last, so it sees only colliders that passed the layer and trigger
  // tests.
  bool Accepts(const ColliderEntry& entry) const {
    return (mask & Layers::Bit(entry.collider->gameObject().Layer())) != 0 &&
           (triggers == QueryTriggers::Include || !entry.trigger) && (!only || !*only || (*only)(*entry.collider));
  }
  // Rejects whole objects early where the object is one collider.
  bool MayAccept(const btBroadphaseProxy* proxy) const {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* info = static_cast<const ObjectInfo*>(object->getUserPointer());
    // An object without info is skipped. One with info but no single collider goes on to the shape
    // test, because only the hit tells which of its colliders was met.
    return info && (!info->collider || Accepts(*info->collider));
  }
};

// One hit while a query runs. `fraction` goes from 0 at the start to 1 at the end of the path.
// `entry` is borrowed from the Bullet world.
struct Found {
  const ColliderEntry* entry = nullptr;
  float fraction = 1;
  // Filled by sweeps only; a ray's point is worked out from its fraction afterwards.
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};
};

// Collects ray hits in one of two ways: the nearest only, or the nearest of each collider.
class RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(const BulletWorld& bullet, QueryFilter filter, bool all) : bullet_(bullet), filter_(filter), all_(all) {}

  // This replaces Bullet's own group and mask test, so the filter alone decides.
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.MayAccept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // -1 stands for a hit that came without a triangle or child index.
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderEntry* entry = bullet_.ColliderOf(r.m_collisionObject, index);
    // Returning the old fraction leaves the ray's reach as it was, so a rejected collider does not
    // hide what lies behind it.
    if (!entry || !filter_.Accepts(*entry)) return m_closestHitFraction;
    // A local normal is turned by the object's rotation to bring it into world space.
    const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const Found found{entry, r.m_hitFraction, btVector3(0, 0, 0), normal};
    if (!all_) {
      // Shortening the ray makes Bullet pass over anything farther, so the last hit accepted is
      // the nearest.
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      nearest = found;
      return m_closestHitFraction;
    }
    // A mesh or a compound reports every face it crosses; keep the nearest per collider.
    auto it = std::find_if(hits.begin(), hits.end(), [&](const Found& f) { return f.entry == entry; });
    // Faces come in no set order: if one at 0.4 is followed by one at 0.2 on the same collider,
    // the second replaces the first.
    if (it == hits.end()) {
      hits.push_back(found);
    } else if (found.fraction < it->fraction) {
      *it = found;
    }
    // The fraction stays at 1 here, so hits behind this one are still reported.
    return m_closestHitFraction;
  }

  std::optional<Found> nearest;  // when not asked for all
  std::vector<Found> hits;

 private:
  const BulletWorld& bullet_;
  QueryFilter filter_;
  bool all_;
};

// Keeps the nearest accepted hit of a moving shape, shortening the sweep with each one as the
// nearest-only ray does.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
 public:
  SweepCallback(const BulletWorld& bullet, QueryFilter filter) : bullet_(bullet), filter_(filter) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.MayAccept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderEntry* entry = bullet_.ColliderOf(r.m_hitCollisionObject, index);
    if (!entry || !filter_.Accepts(*entry)) return m_closestHitFraction;
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = r.m_hitFraction;
    // Bullet names it local, but a sweep reports the point in world space.
    hit = Found{entry, r.m_hitFraction, r.m_hitPointLocal, normal};
    return m_closestHitFraction;
  }

  std::optional<Found> hit;

 private:
  const BulletWorld& bullet_;
  QueryFilter filter_;
};

// Gathers each collider that touches the probe, once, however many contact points Bullet reports
// for it.
class OverlapCallback : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCallback(const BulletWorld& bullet, QueryFilter filter, const btCollisionObject& probe)
      : bullet_(bullet), filter_(filter), probe_(probe) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.MayAccept(proxy); }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                           const btCollisionObjectWrapper* wrap1, int, int index1) override {
    // Bullet also reports points that are close but still apart. A distance of exactly 0 counts as
    // touching.
    if (point.getDistance() > 0) return 0;
    // Bullet may put the probe on either side of the pair, so the other object and its index must
    // be taken from the same side.
    const bool probeFirst = wrap0->getCollisionObject() == &probe_;
    const btCollisionObject* other = probeFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
    const ColliderEntry* entry = bullet_.ColliderOf(other, probeFirst ? index1 : index0);
    // The filter comes before the search for duplicates, so a caller's filter can be asked about
    // one collider several times.
    if (entry && filter_.Accepts(*entry) && std::find(found.begin(), found.end(), entry->collider) == found.end()) {
      found.push_back(entry->collider);
    }
    return 0;
  }

  std::vector<Collider*> found;

 private:
  const BulletWorld& bullet_;
  QueryFilter filter_;
  const btCollisionObject& probe_;
};

// Distance and point come from the caller because rays and sweeps find them differently. The
// transform is that of the attached rigidbody if there is one, otherwise the collider's own.
RaycastHit MakeHit(const Found& found, float distance, const btVector3& point) {
  RaycastHit hit;
  hit.point = FromBt(point);
  hit.normal = Normalized(FromBt(found.normal));
  hit.distance = distance;
  Collider* collider = found.entry->collider;
  hit.collider = collider;
  hit.rigidbody = found.entry->attached;
  hit.transform = found.entry->attached ? &found.entry->attached->transform() : &collider->transform();
  return hit;
}

bool ValidRay(Vector3 direction, float& maxDistance) {
  // Written as negated comparisons so that NaN fails too, along with a zero direction and a length
  // of zero or less.
  if (!(SqrMagnitude(direction) > 0) || !(maxDistance > 0)) return false;
  // The caller's own variable is cut, so the end point and the later fraction-to-distance step use
  // the same length.
  maxDistance = std::min(maxDistance, kLongestQuery);
  return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld(World& world)
    : WorldSystem(world), bullet_(std::make_unique<BulletWorld>()), contacts_(std::make_unique<ContactTracker>()) {}

PhysicsWorld::~PhysicsWorld() = default;

// Contacts are read from the state just stepped, and broken joints are destroyed only after that.
void PhysicsWorld::PhysicsStep(float dt) {
  bullet_->Step(dt);
  contacts_->Update(*bullet_);
  for (const Ref<Joint>& joint : bullet_->BrokenJoints()) {
    if (joint) world().Destroy(*joint.Get());
  }
}

void PhysicsWorld::FrameEnd() {
  const Clock& clock = world().GetClock();
  // How far the frame has run past the last fixed step. With fixedTime 1.00, frameTime 1.01 and a
  // step of 0.02, the blend is 0.5.
  const double since = clock.frameTime - clock.fixedTime;
  bullet_->ShowInterpolated(std::clamp(static_cast<float>(since / clock.fixedDeltaTime), 0.0f, 1.0f));
}

Vector3 PhysicsWorld::Gravity() const { return bullet_->Gravity(); }
void PhysicsWorld::SetGravity(Vector3 gravity) { bullet_->SetGravity(gravity); }

void PhysicsWorld::SyncTransforms() { bullet_->Sync(); }

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                                QueryTriggers triggers) {
  if (!ValidRay(direction, maxDistance)) return std::nullopt;
  bullet_->Sync();
  const btVector3 from = ToBt(origin);
  // The direction is normalized, so a fraction times maxDistance is a length in world units.
  const btVector3 to = ToBt(origin + Normalized(direction) * maxDistance);
  RayCallback callback(*bullet_, {mask, triggers}, false);
  bullet_->Dynamics().rayTest(from, to, callback);
  if (!callback.nearest) return std::nullopt;
  const Found& found = *callback.nearest;
  // From z = -5 along +Z with maxDistance 20, a wall at z = 0 gives fraction 0.25, so distance 5
  // and a point at z = 0.
  return MakeHit(found, found.fraction * maxDistance, from.lerp(to, found.fraction));
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
  if (!ValidRay(direction, maxDistance)) return {};
  bullet_->Sync();
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + Normalized(direction) * maxDistance);
  RayCallback callback(*bullet_, {mask, triggers}, true);
  bullet_->Dynamics().rayTest(from, to, callback);
  // Hits were stored in the order Bullet found them; the result runs from near to far. Hits at
  // equal fractions have no set order.
  std::sort(callback.hits.begin(), callback.hits.end(),
            [](const Found& a, const Found& b) { return a.fraction < b.fraction; });
  std::vector<RaycastHit> hits;
  hits.reserve(callback.hits.size());
  for (const Found& f : callback.hits) hits.push_back(MakeHit(f, f.fraction * maxDistance, from.lerp(to, f.fraction)));
  return hits;
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                   LayerMask mask, QueryTriggers triggers) {
  if (!ValidRay(direction, maxDistance) || !(radius > 0)) return std::nullopt;
  bullet_->Sync();
  const btSphereShape sphere(radius);
  const btTransform from = ToBt(origin, Identity());
  const btTransform to = ToBt(origin + Normalized(direction) * maxDistance, Identity());
  SweepCallback callback(*bullet_, {mask, triggers});
  bullet_->Dynamics().convexSweepTest(&sphere, from, to, callback);
  if (!callback.hit) return std::nullopt;
  // The distance is how far the centre travels, not how far the point is: a sphere of radius 1
  // starting 5 from a wall gives about 4, with the point on the wall.
  return MakeHit(*callback.hit, callback.hit->fraction * maxDistance, callback.hit->point);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, LayerMask mask,
                                                   QueryTriggers triggers, const ColliderFilter& only) {
  // Rejects a negative radius and NaN, but lets 0 through.
  if (!(radius >= 0)) return {};
  // A sphere of radius 0 is the point itself: it overlaps what the point touches.
  constexpr float kPointRadius = 1e-4f;
  const btSphereShape sphere(std::max(radius, kPointRadius));
  return Overlap(sphere, center, Identity(), mask, triggers, only);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, LayerMask mask,
                                                    QueryTriggers triggers) {
  if (!(radius > 0)) return {};
  const Vector3 axis = point1 - point0;
  // Bullet's height is the distance between the cap centres: points 2 apart with radius 0.5 make a
  // capsule 3 long.
  const btCapsuleShape capsule(radius, Magnitude(axis));
  // Bullet's capsule lies along Y, so it is turned onto the axis. Equal points give no direction
  // and need no turn.
  const Quaternion rotation = SqrMagnitude(axis) > 0 ? FromToRotation(axis::Up, axis) : Identity();
  return Overlap(capsule, (point0 + point1) * 0.5f, rotation, mask, triggers);
}

bool PhysicsWorld::CheckSphere(Vector3 center, float radius, LayerMask mask, QueryTriggers triggers) {
  // Builds the full list first, so it costs as much as OverlapSphere.
  return !OverlapSphere(center, radius, mask, triggers).empty();
}

std::vector<Collider*> PhysicsWorld::Overlap(const btCollisionShape& shape, Vector3 position, Quaternion rotation,
                                             LayerMask mask, QueryTriggers triggers, const ColliderFilter& only) {
  bullet_->Sync();
  // A temporary object for this one test. It is never added to the world, so nothing else can hit
  // it.
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(ToBt(position, rotation));
  OverlapCallback callback(*bullet_, {mask, triggers, &only}, probe);
  bullet_->Dynamics().contactTest(&probe, callback);
  return callback.found;
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  bullet_->SetLayerIgnore(layer1, layer2, ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  // The matrix stores which layers collide, so the answer is turned round.
  return !bullet_->Matrix().Collides(layer1, layer2);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) { bullet_->IgnoreCollision(a, b, ignore); }

void PhysicsWorld::Register(Collider& collider) { bullet_->Add(collider); }

// A collider has to leave both the Bullet world and the contact tracker; a rigidbody leaves only
// the former.
void PhysicsWorld::Unregister(Collider& collider) {
  bullet_->Remove(collider);
  contacts_->Forget(collider);
}

void PhysicsWorld::Register(Rigidbody& rigidbody) { bullet_->Add(rigidbody); }
void PhysicsWorld::Unregister(Rigidbody& rigidbody) { bullet_->Remove(rigidbody); }

Bounds PhysicsWorld::BoundsOf(const Collider& collider) {
  bullet_->Sync();
  const ColliderEntry* entry = bullet_->Find(collider);
  // A collider without a built shape, such as an empty mesh, gives bounds of zero size at its
  // transform.
  if (!entry || !entry->shape.Shape()) return Bounds{collider.transform().Position(), Vector3(0)};
  btTransform frame;
  // A collider either has a Bullet object of its own or is one child of its body's compound.
  if (entry->object) {
    frame = entry->object->getWorldTransform();
  } else {
    const BodyEntry& body = *entry->body;
    // The place in `children` serves as the child index in the compound, so both lists must keep
    // the same order.
    const auto it = std::find(body.children.begin(), body.children.end(), entry);
    // Body frame times child frame: an unrotated body at x = 10 with a child at x = 2 puts the
    // shape at x = 12.
    frame = body.body->getWorldTransform() * body.compound->getChildTransform(static_cast<int>(it - body.children.begin()));
  }
  btVector3 lo, hi;
  entry->shape.Shape()->getAabb(frame, lo, hi);
  // Bounds takes a centre and a full size: corners at 1 and 3 give centre 2 and size 2.
  return Bounds{FromBt((lo + hi) * 0.5f), FromBt(hi - lo)};
}

}  // namespace platform
