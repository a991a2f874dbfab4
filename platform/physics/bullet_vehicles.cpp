/*
 * Drives wheel colliders through Bullet's raycast vehicles. Add and Remove change the set of
 * wheels; BeforeStep then regroups them by rigidbody, rebuilds the vehicles that changed and
 * copies the wheel settings in. During the step each vehicle casts its suspension rays through
 * Raycaster, which notes the collider under each wheel. AfterStep pairs those notes with the
 * wheels by index and writes speed, ground hit and pose back. Both calls need the same dt, and
 * wheel order must stay the same between them.
 */
#include "platform/physics/bullet_vehicles.h"

#include <algorithm>

#include "platform/object/game_object.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace platform {
namespace {

// Bullet clamps the suspension force to this; the spring's own numbers should decide instead.
constexpr float kMaxSuspensionForce = 1e7f;

// Keeps the closest hit that counts as ground. It looks up the collider behind each Bullet hit,
// because one collision object can stand for several colliders.
class SuspensionRay : public btCollisionWorld::RayResultCallback {
 public:
  SuspensionRay(const BulletWorld& bullet, const Rigidbody& chassis) : bullet_(bullet), chassis_(chassis) {}

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderEntry* found = bullet_.ColliderOf(r.m_collisionObject, index);
    // Returning the old fraction leaves the ray at its full reach, so ground behind a trigger or
    // the vehicle's own collider is still found.
    if (!found || found->trigger || found->attached == &chassis_) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    entry = found;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }

  const ColliderEntry* entry = nullptr;
  btVector3 normal{0, 1, 0};

 private:
  const BulletWorld& bullet_;
  const Rigidbody& chassis_;
};

}  // namespace

// Each vehicle is unregistered here, so the Bullet world must still exist when this runs.
BulletVehicles::~BulletVehicles() {
  for (auto& [rigidbody, vehicle] : vehicles_) Drop(vehicle);
}

void BulletVehicles::Add(WheelCollider& wheel) {
  wheels_.insert(&wheel);
  dirty_ = true;
}

void BulletVehicles::Remove(WheelCollider& wheel) {
  wheels_.erase(&wheel);
  dirty_ = true;
}

void BulletVehicles::Remove(const Rigidbody& rigidbody) {
  auto it = vehicles_.find(&rigidbody);
  if (it == vehicles_.end()) return;
  Drop(it->second);
  vehicles_.erase(it);
  dirty_ = true;
}

// The world holds a plain pointer to the action, so it is removed before the vehicle is freed. An
// entry that has no vehicle yet passes through unchanged.
void BulletVehicles::Drop(Vehicle& vehicle) {
  if (vehicle.vehicle) bullet_.Dynamics().removeAction(vehicle.vehicle.get());
  vehicle.vehicle.reset();
}

void* BulletVehicles::Raycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  SuspensionRay ray(bullet_, chassis_);
  bullet_.Dynamics().rayTest(from, to, ray);
  // Recorded even when null: a wheel in the air must take its place, or later hits would belong to
  // the wrong wheels.
  hits.push_back(ray.entry);
  if (!ray.entry) return nullptr;
  result.m_hitPointInWorld = from.lerp(to, ray.m_closestHitFraction);
  result.m_hitNormalInWorld = ray.normal.normalized();
  result.m_distFraction = ray.m_closestHitFraction;
  // Bullet's tyre friction pushes against a rigid body; a static collider is the immovable one.
  btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
  return body && !body->isStaticOrKinematicObject() ? body : &btTypedConstraint::getFixedBody();
}

// Groups wheels by active rigidbody, drops vehicles whose group is gone, then builds the new or
// changed ones. Unchanged vehicles are kept, which preserves the wheel rotation and suspension
// state Bullet carries from step to step.
void BulletVehicles::Rebuild() {
  std::unordered_map<const Rigidbody*, std::vector<WheelCollider*>> groups;
  for (WheelCollider* wheel : wheels_) {
    if (Rigidbody* rigidbody = wheel->GetComponentInParent<Rigidbody>(); rigidbody && rigidbody->IsActiveAndEnabled()) {
      groups[rigidbody].push_back(wheel);
    }
  }
  for (auto it = vehicles_.begin(); it != vehicles_.end();) {
    if (groups.count(it->first)) {
      ++it;
      continue;
    }
    Drop(it->second);
    it = vehicles_.erase(it);
  }
  for (auto& [rigidbody, wheels] : groups) {
    // The set has no fixed order. Sorting gives each wheel a stable index and lets the comparison
    // below recognise an unchanged group.
    std::sort(wheels.begin(), wheels.end(),
              [](const WheelCollider* a, const WheelCollider* b) { return a->InstanceId() < b->InstanceId(); });
    BodyEntry* body = bullet_.Find(*rigidbody);
    if (!body) continue;
    Vehicle& vehicle = vehicles_[rigidbody];
    // The chassis pointer is compared too, since a vehicle built on a replaced Bullet body would
    // point at the old one.
    if (vehicle.vehicle && vehicle.wheels == wheels && vehicle.chassis == body->body.get()) continue;
    Drop(vehicle);
    vehicle.chassis = body->body.get();
    vehicle.wheels = wheels;
    vehicle.raycaster = std::make_unique<Raycaster>(bullet_, *rigidbody);
    const btRaycastVehicle::btVehicleTuning tuning;
    vehicle.vehicle = std::make_unique<btRaycastVehicle>(tuning, vehicle.chassis, vehicle.raycaster.get());
    vehicle.vehicle->setCoordinateSystem(0, 1, 2);
    // The axle points left so that Bullet's forward, up x axle, is +Z.
    for (WheelCollider* wheel : wheels) {
      // The connection point, suspension length and radius are starting values that BeforeStep
      // overwrites; the down and axle directions stay as given here.
      vehicle.vehicle->addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0), btVector3(-1, 0, 0), wheel->suspensionDistance,
                                wheel->radius, tuning, false);
    }
    bullet_.Dynamics().addAction(vehicle.vehicle.get());
  }
  dirty_ = false;
}

void BulletVehicles::BeforeStep(float dt) {
  Rebuild();
  for (auto& [rigidbody, vehicle] : vehicles_) {
    btRigidBody& chassis = *vehicle.chassis;
    // The chassis must not fall asleep, or it could stop answering its wheels.
    if (chassis.getActivationState() != DISABLE_DEACTIVATION) chassis.forceActivationState(DISABLE_DEACTIVATION);
    // A body with infinite mass has an inverse mass of 0; using 1 avoids dividing by zero.
    const float mass = chassis.getInvMass() > 0 ? 1.0f / chassis.getInvMass() : 1.0f;
    const btTransform toChassis = chassis.getWorldTransform().inverse();
    // This step's rays append from index 0 again, matching the wheel indices AfterStep uses.
    vehicle.raycaster->hits.clear();
    for (std::size_t i = 0; i < vehicle.wheels.size(); ++i) {
      const WheelCollider& w = *vehicle.wheels[i];
      const int index = static_cast<int>(i);
      btWheelInfo& info = vehicle.vehicle->getWheelInfo(index);
      // The radius divides the torques below, so it is kept above zero.
      const float radius = std::max(w.radius, 0.01f);
      const float travel = std::max(w.suspensionDistance, 0.0f);
      // Goes from the wheel's frame to the world and then into the chassis frame, so wheels moved
      // under the body are followed each step.
      info.m_chassisConnectionPointCS = toChassis * ToBt(w.transform().TransformPoint(w.center));
      info.m_wheelsRadius = radius;
      // With a travel of 0.3 and a target position of 0.5, the rest length is 0.15.
      info.m_suspensionRestLength1 = travel * (1 - Clamp01(w.suspensionSpring.targetPosition));
      info.m_maxSuspensionTravelCm = travel * 100;
      // Bullet's spring and damper work per kilogram of the chassis.
      info.m_suspensionStiffness = std::max(w.suspensionSpring.spring, 0.0f) / mass;
      info.m_wheelsDampingCompression = std::max(w.suspensionSpring.damper, 0.0f) / mass;
      info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
      info.m_maxSuspensionForce = kMaxSuspensionForce;
      // Bullet has one grip for both directions; the weaker one decides.
      info.m_frictionSlip = std::max(0.0f, std::min(w.forwardFriction.extremumValue * w.forwardFriction.stiffness,
                                                    w.sidewaysFriction.extremumValue * w.sidewaysFriction.stiffness));
      // Torque over radius is the force at the tyre: 400 at a radius of 0.5 gives 800.
      vehicle.vehicle->applyEngineForce(w.motorTorque / radius, index);
      // Bullet's brake is the largest rolling impulse of one step.
      vehicle.vehicle->setBrake(std::max(w.brakeTorque, 0.0f) / radius * dt, index);
      vehicle.vehicle->setSteeringValue(w.steerAngle * kDegToRad, index);
    }
  }
}

void BulletVehicles::AfterStep(float dt) {
  for (auto& [rigidbody, vehicle] : vehicles_) {
    const btRigidBody& chassis = *vehicle.chassis;
    const Quaternion chassisRotation = FromBt(chassis.getOrientation());
    for (std::size_t i = 0; i < vehicle.wheels.size(); ++i) {
      WheelCollider& w = *vehicle.wheels[i];
      const int index = static_cast<int>(i);
      const btWheelInfo& info = vehicle.vehicle->getWheelInfo(index);
      const btWheelInfo::RaycastInfo& ray = info.m_raycastInfo;
      // Radians per step become turns per minute: 0.2 in a step of 0.02 s is 10 rad/s, about 95.5
      // rpm.
      w.rpm_ = info.m_deltaRotation / dt * 60.0f / (2.0f * SIMD_PI);
      const ColliderEntry* ground = i < vehicle.raycaster->hits.size() ? vehicle.raycaster->hits[i] : nullptr;
      // Cleared first, so a wheel that has left the ground does not keep its last hit.
      w.hit_.reset();
      if (ray.m_isInContact && ground) {
        WheelHit hit;
        hit.point = FromBt(ray.m_contactPointWS);
        hit.normal = FromBt(ray.m_contactNormalWS);
        hit.collider = ground->collider;
        // Bullet's skid value is 1 at full grip, so 0.75 gives a slip of 0.25.
        hit.forwardSlip = 1.0f - info.m_skidInfo;
        // The chassis velocity at the contact point, taken along the axle. Bullet expects the
        // point as an offset from the centre of mass.
        hit.sidewaysSlip = chassis.getVelocityInLocalPoint(ray.m_contactPointWS - chassis.getCenterOfMassPosition())
                               .dot(ray.m_wheelAxleWS);
        hit.force = info.m_wheelsSuspensionForce;
        w.hit_ = hit;
      }
      // Placing the wheel at the chassis's new pose clears Bullet's contact flag: read it first.
      vehicle.vehicle->updateWheelTransform(index, false);
      // The ray info is a reference, so it already holds the updated hard point; going down by the
      // suspension length gives the wheel's centre.
      w.posePosition_ = FromBt(ray.m_hardPointWS + ray.m_wheelDirectionWS * ray.m_suspensionLength);
      // Read from right to left: the wheel rolls about its axle, is steered about up, then turns
      // with the chassis. Another order would tilt the rolling axis.
      w.poseRotation_ = chassisRotation * glm::angleAxis(info.m_steering, axis::Up) *
                        glm::angleAxis(info.m_rotation, axis::Right);
    }
  }
}

}  // namespace platform
