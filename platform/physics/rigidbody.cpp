/*
 * Gives a game object's component control over its Bullet body. The component keeps no pointer to
 * that body: nearly every call looks it up anew through the physics world, and without one, reads
 * fall back to the transform or zero while pushes and velocity changes are dropped. Enabling
 * registers the component and disabling unregisters it; in between, changed fields are only marked
 * for the Bullet world to pick up. Requested moves are likewise stored in the component instead of
 * being applied here.
 */
#include "platform/physics/rigidbody.h"

#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/physics_world.h"
#include "platform/time/clock.h"

namespace platform {
namespace {

// Null when the component is inactive or disabled, when the world has no physics system, or when
// Bullet has no entry or body for it. Callers must test the result.
btRigidBody* BodyOf(const Rigidbody& rigidbody) {
  if (!rigidbody.IsActiveAndEnabled()) return nullptr;
  PhysicsWorld* physics = rigidbody.GetWorld().FindSystem<PhysicsWorld>();
  BodyEntry* entry = physics ? physics->Bullet().Find(rigidbody) : nullptr;
  return entry ? entry->body.get() : nullptr;
}

// The body forces act on: none for a kinematic one, which only its moves drive.
btRigidBody* Pushable(const Rigidbody& rigidbody) {
  btRigidBody* body = rigidbody.isKinematic ? nullptr : BodyOf(rigidbody);
  // Bullet's force and impulse calls do not wake a sleeping body, so it is woken first. Even a
  // zero force therefore wakes it.
  if (body) body->activate(true);
  return body;
}

}  // namespace

void Rigidbody::OnEnable() {
  GetWorld().GetSystem<PhysicsWorld>().Register(*this);
  // Set after registering, so that field changes made earlier do not try to mark a body the
  // physics does not know yet.
  registered_ = true;
}

void Rigidbody::OnDisable() {
  registered_ = false;
  // FindSystem may return null, so disabling still works in a world that has no physics system.
  if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->Unregister(*this);
}

void Rigidbody::FieldChanged() {
  if (registered_) GetWorld().GetSystem<PhysicsWorld>().Bullet().MarkChanged(*this);
}

Vector3 Rigidbody::Velocity() const {
  const btRigidBody* body = BodyOf(*this);
  return body ? FromBt(body->getLinearVelocity()) : Vector3(0);
}

// Without a body the value is lost, not kept for later. Unlike the force methods this goes through
// BodyOf, so a kinematic body accepts it too.
void Rigidbody::SetVelocity(Vector3 v) {
  if (btRigidBody* body = BodyOf(*this)) {
    body->setLinearVelocity(ToBt(v));
    body->activate(true);
  }
}

Vector3 Rigidbody::AngularVelocity() const {
  const btRigidBody* body = BodyOf(*this);
  return body ? FromBt(body->getAngularVelocity()) : Vector3(0);
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (btRigidBody* body = BodyOf(*this)) {
    body->setAngularVelocity(ToBt(w));
    body->activate(true);
  }
}

Vector3 Rigidbody::WorldCenterOfMass() const {
  const btRigidBody* body = BodyOf(*this);
  return body ? FromBt(body->getCenterOfMassPosition()) : transform().TransformPoint(CenterOfMass());
}

Vector3 Rigidbody::Position() const {
  const btRigidBody* body = BodyOf(*this);
  if (!body) return transform().Position();
  // Bullet places a body by its centre of mass, so the turned offset is taken off to get the
  // object's origin. With a local centre of (0, 1, 0), a quarter turn about z makes the offset
  // (-1, 0, 0); a mass centre at (5, 0, 0) then gives (6, 0, 0).
  return FromBt(body->getCenterOfMassPosition()) - Rotation() * CenterOfMass();
}

Quaternion Rigidbody::Rotation() const {
  const btRigidBody* body = BodyOf(*this);
  return body ? FromBt(body->getOrientation()) : transform().Rotation();
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  const btRigidBody* body = BodyOf(*this);
  // Bullet wants the point relative to the centre of mass, in world axes, and adds the spin's
  // share to the linear velocity. Turning at 2 radians per second about y, a point 3 along x gains
  // 6 along -z.
  return body ? FromBt(body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition())) : Vector3(0);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  btRigidBody* body = Pushable(*this);
  if (!body) return;
  const float m = body->getMass();
  switch (mode) {
    case ForceMode::Force: body->applyCentralForce(ToBt(force)); break;
    // Bullet divides by the mass, so multiplying first makes the result independent of it: an
    // acceleration of 3 on a mass of 2 is applied as a force of 6. Forces gather until the step;
    // the impulse modes below change the velocity at once.
    case ForceMode::Acceleration: body->applyCentralForce(ToBt(force * m)); break;
    case ForceMode::Impulse: body->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: body->applyCentralImpulse(ToBt(force * m)); break;
  }
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(Rotation() * force, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  btRigidBody* body = Pushable(*this);
  if (!body) return;
  switch (mode) {
    case ForceMode::Force: body->applyTorque(ToBt(torque)); break;
    case ForceMode::Impulse: body->applyTorqueImpulse(ToBt(torque)); break;
    // These ignore the body's inertia: the turn rate changes by the torque (over one step).
    case ForceMode::Acceleration:
      // Setting the velocity directly bypasses the angular factor that Bullet's torque calls
      // apply, so it is multiplied in here. Without it, an axis with factor 0 would still turn.
      body->setAngularVelocity(body->getAngularVelocity() +
                               ToBt(torque * Clock::kFixedDeltaTime) * body->getAngularFactor());
      break;
    case ForceMode::VelocityChange:
      body->setAngularVelocity(body->getAngularVelocity() + ToBt(torque) * body->getAngularFactor());
      break;
  }
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) { AddTorque(Rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  btRigidBody* body = Pushable(*this);
  if (!body) return;
  // The lever arm runs from the centre of mass in world axes; a push with no arm moves the body
  // without turning it.
  const btVector3 arm = ToBt(worldPoint) - body->getCenterOfMassPosition();
  const float m = body->getMass();
  switch (mode) {
    case ForceMode::Force: body->applyForce(ToBt(force), arm); break;
    case ForceMode::Acceleration: body->applyForce(ToBt(force * m), arm); break;
    case ForceMode::Impulse: body->applyImpulse(ToBt(force), arm); break;
    case ForceMode::VelocityChange: body->applyImpulse(ToBt(force * m), arm); break;
  }
}

void Rigidbody::AddExplosionForce(float force, Vector3 center, float radius, float upwardsModifier, ForceMode mode) {
  const Vector3 at = WorldCenterOfMass();
  const float distance = Distance(at, center);
  if (radius > 0 && distance > radius) return;
  const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
  // Only the direction uses the lowered centre; range and falloff use the real one. For a body at
  // (3, 0, 0), a centre at the origin, radius 10 and modifier 4, the falloff is 0.7 and the
  // direction (0.6, 0.8, 0).
  const Vector3 direction = Normalized(at - (center - axis::Up * upwardsModifier));
  AddForce(direction * (force * falloff), mode);
}

// Only records the target: the body and transform stay put for now, and a second call replaces the
// first.
void Rigidbody::MovePosition(Vector3 position) { movePosition_ = position; }
void Rigidbody::MoveRotation(Quaternion rotation) { moveRotation_ = glm::normalize(rotation); }

bool Rigidbody::IsSleeping() const {
  const btRigidBody* body = BodyOf(*this);
  return body && body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  btRigidBody* body = isKinematic ? nullptr : BodyOf(*this);
  if (!body) return;
  // Changing the activation state leaves the velocities as they are, so they are cleared or the
  // body would carry on with its old motion when woken.
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (btRigidBody* body = BodyOf(*this)) body->activate(true);
}

}  // namespace platform
