/*
 * Turns Bullet's contact manifolds into enter, stay and exit callbacks. Update collects the pairs
 * touching now, compares them with the set kept from the previous update to choose a phase for
 * each, stores the new set and only then delivers. A pair is recorded once, as seen by the
 * collider with the lower instance id, and the opposite view is mirrored at delivery. Colliders
 * and rigidbodies are held as handles throughout, because a callback may destroy what a later one
 * would need.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include "platform/object/game_object.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {
namespace {

// Bullet keeps points a little apart from each other in its manifolds; these count as touching.
constexpr float kTouchDistance = 0.01f;

// Bullet wants the point relative to the centre of mass. An object that is not a rigid body counts
// as standing still.
Vector3 PointVelocity(const btCollisionObject* object, const btVector3& point) {
  const btRigidBody* body = btRigidBody::upcast(object);
  if (!body) return Vector3(0);
  return FromBt(body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()));
}

// Swaps the point of view: a contact whose normal is (0, 1, 0) for a reads (0, -1, 0) for b, while
// the points and separations stay the same.
Collision Mirror(const Collision& c, const Ref<Collider>& aCollider, const Ref<Rigidbody>& aRigidbody) {
  Collision m;
  m.collider = aCollider;
  m.rigidbody = aRigidbody;
  m.thisCollider = c.collider;
  m.contacts = c.contacts;
  for (ContactPoint& p : m.contacts) p.normal = -p.normal;
  m.relativeVelocity = -c.relativeVelocity;
  m.impulse = -c.impulse;
  return m;
}

}  // namespace

void ContactTracker::Update(BulletWorld& bullet) {
  std::map<Key, Touch> now = Collect(bullet);
  // Callbacks may create, move or destroy anything, so they get copies that hold only handles.
  std::vector<std::pair<Touch, Phase>> events;
  for (const auto& [key, touch] : now) events.emplace_back(touch, touching_.count(key) ? Phase::Stay : Phase::Enter);
  for (auto& [key, touch] : touching_) {
    if (now.count(key)) continue;
    // An exit carries no contact points, but its relative velocity and impulse remain those of the
    // last update in which the pair touched.
    touch.forA.contacts.clear();
    events.emplace_back(std::move(touch), Phase::Exit);
  }
  // Stored before delivery, so a Forget caused by a callback edits the new set and is not
  // overwritten afterwards.
  touching_ = std::move(now);
  for (const auto& [touch, phase] : events) Deliver(touch, phase);
}

void ContactTracker::Forget(const Collider& collider) {
  const std::uint64_t id = collider.InstanceId();
  // The id may be in either half of the key, so the whole map is scanned.
  std::erase_if(touching_, [id](const auto& item) { return item.first.first == id || item.first.second == id; });
}

std::map<ContactTracker::Key, ContactTracker::Touch> ContactTracker::Collect(BulletWorld& bullet) const {
  std::map<Key, Touch> now;
  btDispatcher& dispatcher = *bullet.Dynamics().getDispatcher();
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    for (int j = 0; j < manifold->getNumContacts(); ++j) {
      const btManifoldPoint& p = manifold->getContactPoint(j);
      if (p.getDistance() > kTouchDistance) continue;
      // The point's index tells which collider of the body was hit, since one body can carry
      // several.
      const ColliderEntry* e0 = bullet.ColliderOf(o0, p.m_index0);
      const ColliderEntry* e1 = bullet.ColliderOf(o1, p.m_index1);
      if (!e0 || !e1 || e0 == e1) continue;
      const bool trigger = e0->trigger || e1->trigger;
      // Static and kinematic colliders do not collide with each other, though Bullet may find them touching.
      if (!trigger && o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) continue;
      // Bullet may report a pair in either order; sorting by id gives it one key. Ids 7 and 3
      // become {3, 7} both ways, so the pair is recognised again in the next update.
      const bool flip = e1->collider->InstanceId() < e0->collider->InstanceId();
      const ColliderEntry* a = flip ? e1 : e0;
      const ColliderEntry* b = flip ? e0 : e1;
      // Two colliders can share several points. The first one fills in the sides and the velocity,
      // and later ones only add a contact and their impulse.
      auto [it, fresh] = now.try_emplace(Key{a->collider->InstanceId(), b->collider->InstanceId()});
      Touch& touch = it->second;
      // Bullet's normal points from body 1 toward body 0.
      const Vector3 normal = FromBt(p.m_normalWorldOnB) * (flip ? -1.0f : 1.0f);
      const btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      if (fresh) {
        touch.a = {Ref<Collider>(a->collider), Ref<Rigidbody>(a->attached)};
        touch.b = {Ref<Collider>(b->collider), Ref<Rigidbody>(b->attached)};
        touch.trigger = trigger;
        touch.forA.collider = touch.b.collider;
        touch.forA.rigidbody = touch.b.rigidbody;
        touch.forA.thisCollider = touch.a.collider;
        const Vector3 v0 = PointVelocity(o0, mid), v1 = PointVelocity(o1, mid);
        // This is the other side's velocity minus the receiver's. The receiver a is body 0
        // normally and body 1 when flipped, hence the two orders.
        touch.forA.relativeVelocity = flip ? v0 - v1 : v1 - v0;
      }
      touch.forA.contacts.push_back({FromBt(mid), normal, p.getDistance()});
      touch.forA.impulse += normal * p.getAppliedImpulse();
    }
  }
  return now;
}

void ContactTracker::Deliver(const Touch& touch, Phase phase) {
  const Collision forB = Mirror(touch.forA, touch.a.collider, touch.a.rigidbody);
  DeliverTo(touch.a, touch.b, touch, &touch.forA, phase);
  DeliverTo(touch.b, touch.a, touch, &forB, phase);
}

void ContactTracker::DeliverTo(const Side& self, const Side& other, const Touch& touch, const Collision* collision,
                               Phase phase) {
  Collider* mine = self.collider.Get();
  if (!mine) return;
  std::vector<GameObject*> receivers{&mine->gameObject()};
  // The rigidbody's object hears of the contact as well, unless it is the collider's own object,
  // which would then be called twice.
  if (Rigidbody* rigidbody = self.rigidbody.Get(); rigidbody && &rigidbody->gameObject() != receivers.front()) {
    receivers.push_back(&rigidbody->gameObject());
  }
  // The behaviours of all receivers are gathered before the first call, so components added by a
  // callback do not join this round.
  std::vector<Ref<Behaviour>> behaviours;
  for (GameObject* receiver : receivers) {
    for (Behaviour* b : receiver->GetComponents<Behaviour>()) behaviours.emplace_back(b);
  }
  for (const Ref<Behaviour>& ref : behaviours) {
    // Both handles are resolved anew for each behaviour: once a callback has destroyed the other
    // collider, the remaining ones are skipped.
    Behaviour* b = ref.Get();
    Collider* theirs = other.collider.Get();
    if (!b || !theirs || b->IsBeingDestroyed() || !b->gameObject().ActiveInHierarchy()) continue;
    if (touch.trigger) {
      if (phase == Phase::Enter) b->OnTriggerEnter(*theirs);
      if (phase == Phase::Stay) b->OnTriggerStay(*theirs);
      if (phase == Phase::Exit) b->OnTriggerExit(*theirs);
    } else {
      if (phase == Phase::Enter) b->OnCollisionEnter(*collision);
      if (phase == Phase::Stay) b->OnCollisionStay(*collision);
      if (phase == Phase::Exit) b->OnCollisionExit(*collision);
    }
  }
}

}  // namespace platform
