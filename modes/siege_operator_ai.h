// The controller of the enemy soldiers of Siege, over the AI soldier's body and weapons. On the host
// it fights a player in sight, goes to where one was last seen, looks for the supply crate and shoots
// it, and blows a hole in a wall with a charge when the way is shut, one breacher at a time. It
// keeps its own health, loses its helmet to the first head shot, and on death leaves a body, pays
// the killer and is despawned. Its hits, helmet and death reach every peer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combat/damage_data.h"
#include "platform/audio/audio_source.h"
#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/fx/particle_system.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/field_codec.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/physics/raycast_hit.h"

class AiBase;
class AiTarget;
class AiWeapons;
class Damagable;

class SiegeOperatorAi : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kHelmetDeattachCall = 141877001u;
  static constexpr std::uint32_t kPlayDamageEffectsCall = 2486760799u;
  static constexpr std::uint32_t kDeathCall = 1010920230u;
  static constexpr float kHeadMultiplier = 1.75f;
  // Seconds a reachable player must stay in sight before the operator gives up its breach.
  static constexpr float kBreachGiveUp = 2;
  // Seconds a player must be in sight before the operator shoots.
  static constexpr float kShootDelay = 0.1f;
  // Seconds the operator stays at a place where it last saw a player.
  static constexpr float kForgetAfter = 5;
  // How far the charge sits off the wall, and how far the operator backs off from it.
  static constexpr float kChargeOffset = 0.18f;
  static constexpr float kHideDistance = 5;

  // Every enabled operator; the one-breacher rule reads it.
  static inline platform::PeerLocal<std::vector<platform::Ref<SiegeOperatorAi>>> Operators;

  platform::Ref<AiBase> ai;
  std::optional<platform::Vector3> PointOfInterest;
  // 1: where a player was last seen; 2: a supply search or a breach.
  std::int32_t PointOfInterestPriority = 0;
  platform::Ref<AiWeapons> weapons;
  // The level is at night.
  bool UseFlashlight = false;
  platform::Ref<platform::GameObject> Flashlight;
  platform::Ref<platform::AudioSource> audioSource;
  // Full health before the difficulty factor.
  float DefaultHealth = 100;
  float health = 100;
  // The helmet on the head; none once knocked off.
  platform::Ref<platform::GameObject> Helmet;
  platform::Ref<platform::ParticleSystem> Blood;
  std::string DamageSound;
  platform::RaycastHit lastHit;
  float lasthitrad = 0;
  // A forced breach is pending.
  bool WantToBreachAnyway = false;
  // The body left on death.
  platform::TemplateRef RagDoll;
  bool helmetDeattached = false;
  // The death has been played on this peer.
  bool died = false;
  float ForgetPointOfInterest = 0;
  float TargetVisibleFor = 0;
  platform::Ref<platform::GameObject> BreachCharge;
  bool BreachPlaced = false;
  platform::Ref<AiTarget> target;
  // The stand point of this operator's breach; holding one makes it the breacher.
  std::optional<platform::Vector3> BreachPoint;
  platform::Vector3 BreachChargePlacePos{0};
  // Unit horizontal direction to back off along after placing the charge.
  platform::Vector3 BreachHideDir{0};
  // The behaviour chosen this frame, for inspection.
  std::string DebugText;

  SiegeOperatorAi();

  // The health factor of a match difficulty; none for a value outside 0 to 3.
  static std::optional<float> HealthFactor(std::int32_t difficulty);

  void UpdateHealth();
  bool ReachedDestination(platform::Vector3 point) const;
  void CheckForSupplies();
  void AttackPlayer(AiTarget& player);
  bool CanBreach() const;
  void StartBreaching();
  void BreachIntoPoint();
  void SearchSupplies();
  void AttackSupplies();
  // Takes the level's night flag and shows the flashlight exactly at night.
  void Load();
  bool UsingTheBreach() const { return BreachPoint.has_value(); }
  bool BreachIsPlacedBySomeoneElse() const;

  void HelmetDeattach_ClientRpc();
  void PlayDamageEffects_ClientRpc();
  void Death_ClientRpc(platform::Vector3 position, platform::Quaternion rotation);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnDamaged(const DamageData& data);
  void Fight(AiTarget& seen, float dt);
  void WithoutTarget(float dt);
  void PlaceCharge();
  // Shooting and walking are allowed by the mode.
  static bool AiMayAct();
  void HelmetDeattachReceived();
  void PlayDamageEffectsReceived();
  void DeathReceived(platform::Vector3 position, platform::Quaternion rotation);
  void LeaveBody(platform::Vector3 position, platform::Quaternion rotation);
  void CreditKiller();

  platform::Subscription damageSubscription_ = 0;
  platform::Ref<Damagable> damagable_;
};
