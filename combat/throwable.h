// A thrown C4 charge or grenade: pushed forward once it is in play and, when sticky, stuck to the
// first thing it touches. A hit destroys it without a blast. Pushing and sticking run on the game's
// host (single-player included).
#pragma once

#include <cstdint>
#include <string>

#include "combat/projectile_collisions.h"
#include "platform/base/event.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/ref.h"
#include "platform/physics/rigidbody.h"

class Damagable;

class Throwable : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kPlayStickingSoundCall = 3866131954u;

  enum class ThrowableType : std::int32_t { C4 = 0, Grenade = 1 };

  // The push along the forward axis, a force for one physics step.
  float ThrowForce = 10;
  // The thrower's client id; 0 is the host.
  std::uint64_t owner = 0;
  // C4 charges are detonated by the C4 weapon.
  ThrowableType type = ThrowableType::C4;
  bool Sticky = false;
  // Played on every peer when it sticks.
  std::string StickSound;
  platform::Ref<Damagable> damagable;
  // Host only.
  platform::Ref<platform::Rigidbody> rb;

  Throwable();

  void PlayStickingSound_ClientRpc();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const platform::Collision& collision) override;
  void OnDestroy() override;

 private:
  void PlayStickingSoundReceived();

  platform::Subscription damageSubscription_ = 0;
  bool pushPending_ = false;
  ProjectilePath path_;
};
