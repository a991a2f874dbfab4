#include "combat/throwable.h"

#include "combat/damagable.h"
#include "combat/projectile_collisions.h"
#include "core/networking.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/physics/collision.h"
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
  if (platform::Rigidbody* body = rb.Get()) path_.Step(body->Position());
  if (!pushPending_) return;
  pushPending_ = false;
  if (platform::Rigidbody* body = rb.Get()) body->AddForce(transform().Forward() * ThrowForce);
}

void Throwable::OnCollisionEnter(const platform::Collision& collision) {
  platform::Rigidbody* body = rb.Get();
  if (!Networking::isHost() || !Sticky || !body || body->isKinematic) return;
  body->isKinematic = true;
  if (!collision.contacts.empty()) {
    // A fast throw has sunk into what it touched: it sticks where its path met the surface.
    const platform::Vector3 surface = path_.SurfacePoint(gameObject(), collision);
    transform().SetPositionAndRotation(surface, platform::LookRotation(collision.contacts.front().normal));
  }
  if (!StickSound.empty()) PlayStickingSound_ClientRpc();
}

void Throwable::PlayStickingSound_ClientRpc() { SendClientRpc(kPlayStickingSoundCall, platform::RpcTargets::All()); }

void Throwable::PlayStickingSoundReceived() {
  if (DestructionManager* manager = DestructionManager::instance.Get().Get()) {
    manager->PlayClipPooled(StickSound, transform().Position(), 1, 1, 1, 2, 10);
  }
}
