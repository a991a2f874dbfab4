// The body shared by every AI soldier: navigation and speed on the host, the animator's walk, turn
// and hold pose, the look direction and aim pitch, footsteps and perception. The host moves and
// perceives; every peer applies the replicated pitch, recoil and hold pose and the remote calls.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_variable.h"
#include "platform/object/layers.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/physics/collider.h"

class AiTarget;

class AiBase : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kShootAnimCall = 3564285963u;
  static constexpr std::uint32_t kPlayFootStepCall = 3095235253u;
  // Seconds after a respawn during which a player-only search leaves the player alone.
  static constexpr float kRespawnGrace = 2.5f;

  // Every live agent, in the order they were created.
  static inline platform::PeerLocal<std::vector<platform::Ref<AiBase>>> AllAis;

  // The bone pitched to aim.
  platform::Ref<platform::Transform> Spine;
  // The spine's pitch in degrees: look pitch + 90.
  platform::NetworkVariable<float> SpineRotation{this, 90.0f};
  platform::Ref<platform::NavAgent> nma;
  float speedModifier = 1;
  // Per-frame smoothing fraction of the animator's speed and of the agent's speed.
  float AccelLerp = 0.5f;
  // Per-frame smoothing fraction of the animator's "Turn".
  float TurnLerp = 0;
  // Metres per second at speed scaler 1.
  float AgentDefaultSpeed = 3.5f;
  float accel = 0;
  platform::Ref<platform::Animator> anim;
  platform::Vector3 lastFacing{0};
  // Signed turn of the last frame, degrees.
  float turn = 0;
  // Length of each perception ray, metres.
  float Range = 20;
  platform::LayerMask TargetLoS = 0;
  // Degrees between the forward and the line to a player beyond 3 m that the agent still notices.
  float FieldOfView = 60;
  // Metres walked between footsteps, and left to the next one.
  float FootstepInterval = 3;
  float FootStepDelay = 3;
  platform::Ref<platform::AudioSource> AudioSource;
  float speedScaler = 1;
  // The selected weapon's hold pose.
  platform::NetworkVariable<std::int32_t> holdingN{this, 0};
  // Degrees of recoil lifting the spine.
  platform::NetworkVariable<float> CurrentRecoil{this, 0.0f};
  std::int32_t previousFootStep = 0;
  // The speed the agent is driven toward.
  float UsedSpeed = 0;

  AiBase();

  // Host: walks to `pos` while the mode allows AI and the agent stands on the mesh; else nothing.
  void SetDestination(platform::Vector3 pos);
  platform::NavPathStatus GetPathStatus() const;
  bool CanReachDestionation() const;
  void SetDefaultSpeed();
  void SetCalmSpeed();
  // Logs "holding type N", writes holdingN on the host and sets the animator's hold pose.
  void SetHoldingType(std::int32_t typeId);
  // Turns the body and pitches the spine toward a world point.
  void LookAt(platform::Vector3 pos);
  void ApplyRecoil(float recoil);
  // The eye point: 1.5 m above the agent's position.
  platform::Vector3 GetRaySource() const;
  // The nearest target in sight; with OnlyPlayer only living players past their respawn grace.
  AiTarget* GetNearestVisibleTarget(bool OnlyPlayer) const;
  // One ray from the eye toward the collider, `range` long: its first hit is the collider.
  bool HasLineOfSight(const platform::Collider& c, float range) const;
  bool StandingOnGrass() const;

  void ShootAnim_ClientRpc();
  void PlayFootStep_ClientRpc();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShootAnimReceived();
  void PlayFootStepReceived();
  void HostFrame(float dt);
  // Whether the rays along `direction` from the eye reach `target` first.
  bool Sees(const AiTarget& target, platform::Vector3 direction) const;
  void PoseSpine();

  platform::Subscription spineSubscription_ = 0;
};
