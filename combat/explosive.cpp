/*
 * Brings the ways of setting off a charge together in Explode, which goes off once. A broken prop
 * on the host and the owner's request both pass through a random delay; a direct call skips it.
 * The blast then takes its settings from this component, and the object is destroyed at the end.
 */
#include "combat/explosive.h"

#include "combat/blast.h"
#include "combat/fire.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "world/prop_breakable.h"

namespace {

constexpr const char* kEffect = "Effects/Explosion";

}  // namespace

Explosive::Explosive() {
  // Anyone could otherwise set off another player's charges.
  RegisterServerRpc(kExplodeOnServerCall, &Explosive::ExplodeReceived, platform::RpcRequire::Owner);
}

void Explosive::Awake() {
  pb = GetComponent<PropBreakable>();
  if (PropBreakable* prop = pb.Get()) brokenSubscription_ = prop->onBroken.Subscribe([this] { OnBroken(); });
}

void Explosive::OnDestroy() {
  if (PropBreakable* prop = pb.Get()) prop->onBroken.Unsubscribe(brokenSubscription_);
}

void Explosive::OnBroken() {
  // Area damage breaks a client's copy too; the host blasts once, when its own copy breaks, and the
  // client's copy goes with that blast.
  if (Networking::isHost()) StartDelayedBlast();
}

void Explosive::ExplodeOnServer_ServerRpc() { SendServerRpc(kExplodeOnServerCall); }

void Explosive::ExplodeReceived() { StartDelayedBlast(); }

// Can be started twice, for instance by a break and a request; the second routine to finish finds
// Exploded set.
void Explosive::StartDelayedBlast() { StartCoroutine(DelayedBlast()); }

platform::Routine Explosive::DelayedBlast() {
  co_await platform::WaitSeconds(platform::Random::Current().Range(0.0f, RandomDelay));
  Explode();
}

void Explosive::Explode() {
  if (Exploded) return;
  // Set before the blast runs: the blast can reach this object's own collider, and DamageTo spares
  // an explosive that is already spent.
  Exploded = true;
  platform::World& world = GetWorld();
  const platform::Vector3 c = transform().Position();
  Blast::CreateEffect(world, kEffect, c);
  if (SpawnFire) Fire::Create(world, c);
  Blast blast;
  blast.center = c;
  blast.radius = ExplosionRadius;
  blast.explosionForce = explosionForce;
  blast.voxelSize = VoxelSize;
  blast.damage = Damage;
  blast.playerDamage = PlayerDamage;
  blast.damageAi = DamageAi;
  blast.sparesCharges = true;
  // The owner's own player is hurt even where players may not hurt each other.
  blast.alwaysHurts = OwnerClientId();
  blast.playerAttacker = blast.otherAttacker = Networking::GetNetworkPlayer(OwnerClientId());
  blast.Run(world);
  world.Destroy(gameObject());
}
