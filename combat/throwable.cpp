#include "combat/throwable.h"

#include "combat/damagable.h"
#include "combat/projectile_collisions.h"
#include "core/networking.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "world/destruction_manager.h"

Throwable::Throwable() { RegisterClientRpc(kPlayStickingSoundCall, &Throwable::PlayStickingSoundReceived); }

void Throwable::Awake() {
  damagable = GetComponent<Damagable>();
  if (Damagable* target = damagable.Get(); target && Networking::isHost()) {
    damageSubscription_ = target->onDamaged.Subscribe([this](const DamageData&) { GetWorld().Destroy(gameObject()); });
  }
  IgnoreLocalPlayer(gameObject());
}

void Throwable::OnDestroy() {
  if (Damagable* target = damagable.Get()) target->onDamaged.Unsubscribe(damageSubscription_);
}

void Throwable::Start() {
  if (!Networking::isHost()) return;
  rb = GetComponent<platform::Rigidbody>();
  pushPending_ = true;
}

// The push waits for the physics step after the first frame: a rocket on the same object (a
// grenade's fuse) keeps the body kinematic until its own first frame, whichever runs first.
void Throwable::FixedUpdate() {
  if (platform::Rigidbody* body = rb.Get()) {
    pathStart_ = lastPosition_;
    lastPosition_ = body->Position();
  }
  if (!pushPending_) return;
  pushPending_ = false;
  if (platform::Rigidbody* body = rb.Get()) body->AddForce(transform().Forward() * ThrowForce);
}

void Throwable::OnCollisionEnter(const platform::Collision& collision) {
  platform::Rigidbody* body = rb.Get();
  if (!Networking::isHost() || !Sticky || !body || body->isKinematic) return;
  body->isKinematic = true;
  if (!collision.contacts.empty()) {
    transform().SetPositionAndRotation(SurfacePoint(collision), platform::LookRotation(collision.contacts.front().normal));
  }
  if (!StickSound.empty()) PlayStickingSound_ClientRpc();
}

// A fast throw has sunk into what it touched by the step its contact is found in: it sticks where
// its path of the last two steps met the surface.
platform::Vector3 Throwable::SurfacePoint(const platform::Collision& collision) const {
  const platform::Vector3 now = transform().Position();
  const platform::Vector3 path = now - pathStart_;
  const float length = glm::length(path);
  if (length < 1e-4f) return now;
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  for (const platform::RaycastHit& hit : physics.RaycastAll(pathStart_, path, length, platform::Layers::kAll,
                                                           platform::QueryTriggers::Ignore)) {
    if (hit.collider == collision.collider) return hit.point;
  }
  return now;
}

void Throwable::PlayStickingSound_ClientRpc() { SendClientRpc(kPlayStickingSoundCall, platform::RpcTargets::All()); }

void Throwable::PlayStickingSoundReceived() {
  if (DestructionManager* manager = DestructionManager::instance.Get().Get()) {
    manager->PlayClipPooled(StickSound, transform().Position(), 1, 1, 1, 2, 10);
  }
}
