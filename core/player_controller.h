// The local first-person player of a game scene, one on every device: walking and running with the
// stick, jumping, the ground test, footsteps, the movement and pitch reports to the host, vehicles,
// the flashlight, health, death and respawn, and the static surface the rest of the game reaches the
// local player through.
#pragma once

#include <string>
#include <vector>

#include "combat/damage_data.h"
#include "combat/vehicle.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/base/event.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

class Damagable;
class NetworkPlayer;

class PlayerController : public platform::NetworkBehaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<PlayerController>> instance;
  // Raised first when the local player dies.
  static inline platform::PeerLocal<platform::Event<>> onPlayerDied;

  platform::Ref<platform::Rigidbody> rb;
  platform::Ref<platform::Camera> Camera;
  float WalkingSpeed = 3;
  // Used while the stick is deflected beyond 0.99.
  float RunningSpeed = 8;
  float JumpForce = 3;
  platform::Ref<platform::CapsuleCollider> PlayerCollider;
  platform::Ref<platform::Animator> HandParent;
  bool InVehicle = false;
  // The vehicle the local player drives; none on foot.
  platform::Ref<Vehicle> vehicleIn;
  float Health = 100;
  platform::Ref<NetworkPlayer> nply;
  platform::Ref<platform::GameObject> DeathCam;
  bool Alive = true;
  // Metres of travel between two footsteps, and what is left until the next one.
  float FootstepInterval = 3;
  float FootStepDelay = 3;
  // Footstep sounds on ground tagged "Grass", and on any other ground; the avatars and the AI use them too.
  std::vector<std::string> GrassSteps;
  std::vector<std::string> FloorSteps;
  std::string HeadShotSound;
  platform::Ref<platform::GameObject> Flaslight;
  platform::Ref<platform::AudioSource> flatAs;
  float LastDamageTime = 0;
  float respawnTime = 0;

  // The local player, looked up in the scene when not known yet; none (with an error line) when there is none.
  static PlayerController* GetInstance();
  // The avatar of this peer's own player.
  static NetworkPlayer* GetLocalNetPlayer();
  static bool IsRunning();

  void Jump();
  bool isGrounded() const;
  void ToggleFlashlight();
  void EnterVehicle(Vehicle& vehicle);
  void OnExitVehicle();
  void AssignVars();
  // One hit on the local player: a head hit counts twice, a negative force heals up to 100.
  void Damage(DamageData data);
  void Heal(float hp);
  // Silent deaths count nothing and leave no body.
  void OnDeath(bool silent);
  // Back at a spawn point of the mode with full health.
  void Respawn();
  // Puts the player at a position at rest, as a respawn does.
  void MoveTo(platform::Vector3 position);

  void Awake() override;
  void Start() override;
  void OnNetworkSpawn() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  void Footsteps();
  // The fall death, regeneration and the automatic respawn, every frame.
  void HealthRules();
  void ShowHealth() const;
  // Damage to this peer's own avatar reaches the local player.
  void SubscribeToOwnAvatar();
  // The camera's local pitch as an engine Euler angle, 0..360 (10 degrees up reads 350).
  float CameraPitch() const;

  platform::Ref<Damagable> damageSource_;
  platform::Subscription damageSubscription_ = 0;
};
