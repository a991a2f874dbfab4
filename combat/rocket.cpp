/*
 * Launches a rocket, counts down its fuse and turns its end into a blast. Awake holds the body
 * still, Start releases and pushes it, and from then on either Update or a collision on the host
 * leads to Explode. FixedUpdate feeds the path that gives the impact point.
 */
#include "combat/rocket.h"

#include "combat/blast.h"
#include "combat/destroy_timer.h"
#include "combat/projectile_collisions.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "platform/fx/particle_system.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/time/clock.h"

namespace {

constexpr float kThrusterDelay = 0.1f;
constexpr float kTrailSeconds = 5;

}  // namespace

void Rocket::Awake() {
  IgnoreLocalPlayer(gameObject());
  rb_ = GetComponent<platform::Rigidbody>();
  if (platform::Rigidbody* body = rb_.Get()) {
    if (CenterOfMass) body->SetCenterOfMass(CenterOfMass->LocalPosition());
    // Held still until Start, so the rocket does not fall or drift before its launch.
    body->isKinematic = true;
  }
  if (thruster) {
    thruster->gameObject().SetActive(false);
    StartCoroutine(ShowThrusterLater());
  }
}

platform::Routine Rocket::ShowThrusterLater() {
  co_await platform::WaitSeconds(kThrusterDelay);
  if (thruster) thruster->gameObject().SetActive(true);
}

void Rocket::Start() {
  platform::Rigidbody* body = rb_.Get();
  if (!body) return;
  // Set before the push, because a kinematic body does not respond to forces; with StaticFromStart
  // the impulse therefore moves nothing.
  body->isKinematic = StaticFromStart;
  const platform::Vector3 forward = transform().Forward();
  body->AddForce((invert ? -forward : forward) * Velocity, platform::ForceMode::Impulse);
}

void Rocket::Update() {
  if (!Networking::isHost()) return;
  // The age is tested before it grows, so the blast comes one frame after the sum reaches Fuse,
  // and a Fuse of 0 goes off in the first Update.
  if (elapsed < Fuse) {
    elapsed += platform::Time::DeltaTime();
  } else {
    Explode();
  }
}

void Rocket::FixedUpdate() {
  if (platform::Rigidbody* body = rb_.Get()) path_.Step(body->Position());
}

void Rocket::OnCollisionEnter(const platform::Collision& collision) {
  if (!Networking::isHost() || ExplodeOnlyWithFuse || exploded) return;
  // By the step its contact is found in, a rocket has gone half through a thin wall: it blows up
  // where its path met the surface, on the side it came from.
  transform().SetPosition(path_.SurfacePoint(gameObject(), collision));
  Explode();
}

void Rocket::Explode() {
  if (exploded) return;
  // Set before the blast runs, so anything the blast sets off that calls back into Explode returns
  // at once.
  exploded = true;
  platform::World& world = GetWorld();
  const platform::Vector3 c = transform().Position();
  Blast::CreateEffect(world, CustomExplosion.Empty() ? "Effects/Explosion" : CustomExplosion.path, c);
  // Must come before Destroy, which would take the trail away along with its parent.
  LeaveTrail();
  Blast blast;
  blast.center = c;
  blast.radius = ExplosionRadius;
  blast.explosionForce = explosionForce;
  blast.voxelSize = VoxelSize;
  blast.damage = Damage;
  blast.playerDamage = PlayerDamage;
  blast.damageAi = DamageAi;
  blast.playerAttacker = Networking::GetNetworkPlayer(owner);
  blast.Run(world);
  world.Destroy(gameObject());
}

// The trail fades where it is, after the rocket has gone.
void Rocket::LeaveTrail() {
  // A rocket that explodes before its thruster is shown leaves no trail.
  if (!thruster || !thruster->gameObject().ActiveSelf()) return;
  platform::Transform* trail = thruster->GetChild(0);
  if (!trail) return;
  trail->gameObject().AddComponent<DestroyTimer>().seconds = kTrailSeconds;
  if (auto* particles = trail->gameObject().GetComponent<platform::ParticleSystem>()) particles->Stop();
  trail->SetParent(nullptr, true);
}
