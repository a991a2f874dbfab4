// A propelled projectile with a fuse: it explodes on impact or once its age reaches the fuse. Fired
// by the rocket launcher, tanks and helicopters, and used by the AI as a breach charge. Fuses and
// impacts count on the game's host (single-player included), also for a rocket never network-spawned.
#pragma once

#include <cstdint>

#include "combat/projectile_collisions.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/field_codec.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/physics/rigidbody.h"
#include "platform/time/routine.h"

class Rocket : public platform::NetworkBehaviour {
 public:
  // Its first child is the smoke trail.
  platform::Ref<platform::Transform> thruster;
  // When set, its local position becomes the body's centre of mass.
  platform::Ref<platform::Transform> CenterOfMass;
  // The launch impulse.
  float Velocity = 0;
  // Launch along the reverse of the forward axis.
  bool invert = false;
  float Fuse = 6;
  float explosionForce = 500;
  float ExplosionRadius = 10;
  float VoxelSize = 0.2f;
  // To every damaged target that is not a player, and to players.
  float Damage = 150;
  // Impacts do not set it off.
  bool ExplodeOnlyWithFuse = false;
  // The body stays kinematic after launch.
  bool StaticFromStart = false;
  float elapsed = 0;
  bool DamageAi = true;
  float PlayerDamage = 50;
  // The effect used instead of "Effects/Explosion".
  platform::TemplateRef CustomExplosion;
  // The shooter's client id; 0 is the host.
  std::uint64_t owner = 0;
  bool exploded = false;

  // Runs once: a second call, however it comes, does nothing.
  void Explode();

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const platform::Collision& collision) override;

 private:
  platform::Routine ShowThrusterLater();
  void LeaveTrail();

  platform::Ref<platform::Rigidbody> rb_;
  ProjectilePath path_;
};
