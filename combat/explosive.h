// The blast of an explosive prop or a thrown C4 charge: it goes off a short random delay after its
// prop breaks, or when its owner detonates it. Blasts run on the host (or in single-player).
#pragma once

#include <cstdint>

#include "platform/base/event.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/ref.h"
#include "platform/time/routine.h"

class PropBreakable;

class Explosive : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kExplodeOnServerCall = 4248564359u;

  float explosionForce = 100000;
  float ExplosionRadius = 2;
  float VoxelSize = 0.4f;
  // Upper bound of the random delay before the blast, in seconds.
  float RandomDelay = 0.2f;
  bool DamageAi = true;
  bool SpawnFire = false;
  // To every damaged target that is not a player, and to players.
  float Damage = 0;
  float PlayerDamage = 0;
  bool Exploded = false;
  platform::Ref<PropBreakable> pb;

  Explosive();

  // Asks the host to blow this explosive up; only its owner may.
  void ExplodeOnServer_ServerRpc();
  // Runs once: a second call, however it comes, does nothing.
  void Explode();

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnBroken();
  void StartDelayedBlast();
  platform::Routine DelayedBlast();
  void ExplodeReceived();

  platform::Subscription brokenSubscription_ = 0;
};
