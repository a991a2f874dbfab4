/*
 * Tells the registry, type by type, which fields of the physics types it handles by name. Value
 * types go in as records and the parts of an object as components. Joint is a record that the
 * concrete joints name as their base, so the fields they share are listed once.
 */
#include "platform/physics/physics_types.h"

#include "platform/object/type_registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"

namespace platform {

void RegisterPhysicsTypes(TypeRegistry& registry) {
  RUBBLE_RECORD(registry, PhysicsMaterial, friction, bounciness);
  registry.Enum<RigidbodyInterpolation>({"None", "Interpolate"});
  RUBBLE_COMPONENT(registry, Rigidbody, mass, drag, angularDrag, useGravity, isKinematic, constraints, interpolation);
  RUBBLE_COMPONENT(registry, BoxCollider, center, size, isTrigger, material);
  RUBBLE_COMPONENT(registry, SphereCollider, center, radius, isTrigger, material);
  RUBBLE_COMPONENT(registry, CapsuleCollider, center, radius, height, direction, isTrigger, material);
  // The triangles are not among the listed fields: a mesh reaches the collider through SetMesh.
  RUBBLE_COMPONENT(registry, MeshCollider, convex, isTrigger, material);
  RUBBLE_RECORD(registry, Joint, connectedBody, anchor, axis, breakForce, breakTorque, enableCollision);
  // FixedJoint lists no fields of its own, so it is registered directly with a name and its base.
  registry.Component<FixedJoint>("FixedJoint").Base<Joint>();
  RUBBLE_COMPONENT(registry, HingeJoint, useLimits, minAngle, maxAngle).Base<Joint>();
  RUBBLE_COMPONENT(registry, CharacterJoint, lowTwistLimit, highTwistLimit, swing1Limit, swing2Limit).Base<Joint>();
  RUBBLE_RECORD(registry, JointSpring, spring, damper, targetPosition);
  RUBBLE_RECORD(registry, WheelFrictionCurve, extremumValue, stiffness);
  RUBBLE_COMPONENT(registry, WheelCollider, center, radius, suspensionDistance, suspensionSpring, forwardFriction,
                   sidewaysFriction, motorTorque, brakeTorque, steerAngle);
}

}  // namespace platform
