/*
 * Drives the local player from two loops that share the Alive flag. FixedUpdate turns the stick
 * into a velocity for the living body or for the death camera, and reports to the network avatar.
 * Update runs the health rules and the jump key, and keeps trying to subscribe to the avatar's
 * damage event until that succeeds. Hits arrive through that subscription in Damage, which may
 * call OnDeath; Respawn later undoes what OnDeath switched off. Awake publishes the instance that
 * the static functions rely on.
 */
#include "core/player_controller.h"

#include <algorithm>

#include "combat/damagable.h"
#include "combat/player_inventory.h"
#include "combat/weapon_controller.h"
#include "core/hand_sway.h"
#include "core/joystick.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/object_grabbing.h"
#include "core/ui_buttons.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/layers.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "platform/time/clock.h"

using platform::Vector3;

namespace {

// Exits below this height would leave the player inside the ground.
constexpr float kLowestExitHeight = 1.6f;
// A player who falls below this height dies.
constexpr float kDeathHeight = -150.0f;

// Without a joystick in the scene this reads as a centred stick, so callers need no check of their
// own.
platform::Vector2 StickInput() {
  Joystick* stick = Joystick::instance.Get().Get();
  return stick ? stick->Direction() : platform::Vector2(0);
}

}  // namespace

PlayerController* PlayerController::GetInstance() {
  if (!instance.Get()) instance = platform::World::Current()->FindObjectOfType<PlayerController>();
  if (!instance.Get()) platform::Log::Error("PlayerController is null");
  return instance.Get().Get();
}

// Asks the network manager first and falls back to the avatar remembered by SubscribeToOwnAvatar.
// It can return null, so callers test the result.
NetworkPlayer* PlayerController::GetLocalNetPlayer() {
  if (platform::NetworkManager* manager = platform::NetworkManager::Singleton()) {
    if (platform::NetworkObject* own = manager->LocalPlayerObject()) {
      if (NetworkPlayer* avatar = own->GetComponent<NetworkPlayer>()) return avatar;
    }
  }
  PlayerController* self = instance.Get().Get();
  return self ? self->nply.Get() : nullptr;
}

// The threshold must stay equal to the one in FixedUpdate, or this answer and the actual speed
// would disagree.
bool PlayerController::IsRunning() { return glm::length(StickInput()) > 0.99f; }

void PlayerController::Jump() {
  if (!rb || !isGrounded()) return;
  Vector3 v = rb->Velocity();
  // Only the vertical part is replaced, so a running jump keeps its horizontal speed.
  rb->SetVelocity({v.x, JumpForce, v.z});
}

bool PlayerController::isGrounded() const {
  const float halfHeight = PlayerCollider ? PlayerCollider->height / 2 : 0;
  // Without a collider the half height is 0 and the object's own position counts as the feet.
  const Vector3 feet = transform().Position() - Vector3(0, halfHeight, 0);
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  // Player layers are left out so that no player's body, his own included, counts as ground.
  const platform::LayerMask ground = ~platform::Layers::GetMask({"Player", "NetPlayer", "LocalPlayer"});
  if (physics.CheckSphere(feet, 0.25f, ground, platform::QueryTriggers::Ignore)) return true;
  // A ladder counts within 1 m instead of 0.25 m, so a player beside one can keep jumping up it.
  return physics.CheckSphere(feet, 1, platform::Layers::GetMask({"Ladder"}), platform::QueryTriggers::Ignore);
}

void PlayerController::ToggleFlashlight() {
  if (!Flaslight) return;
  const bool on = !Flaslight->ActiveSelf();
  Flaslight->SetActive(on);
  if (NetworkPlayer* avatar = GetLocalNetPlayer()) avatar->Flaslight_ServerRpc(on);
}

void PlayerController::EnterVehicle(Vehicle& vehicle) {
  // A second vehicle is ignored until OnExitVehicle has cleared the flag.
  if (InVehicle) return;
  vehicleIn = &vehicle;
  InVehicle = true;
  if (vehicle.Camera && Camera) {
    // The vehicle's camera starts at the player's eye, so the view does not jump at the switch.
    vehicle.Camera->transform().SetPositionAndRotation(Camera->transform().Position(), Camera->transform().Rotation());
  }
  gameObject().SetActive(false);
  if (vehicle.Camera) vehicle.Camera->gameObject().SetActive(true);
  if (UiButtons* hud = UiButtons::instance.Get().Get()) hud->OnEnterVehicle(vehicle);
}

void PlayerController::OnExitVehicle() {
  // The HUD's exit button may be pressed in the frame the vehicle is destroyed.
  Vehicle* vehicle = vehicleIn.Get();
  if (!vehicle) {
    platform::Log::Warning("Leaving a vehicle while in none", gameObject().Name());
    return;
  }
  InVehicle = false;
  if (vehicle->Camera) vehicle->Camera->gameObject().SetActive(false);
  PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  if (WeaponController* weapons = WeaponController::instance.Get().Get()) {
    weapons->UpdateViewmodel(inventory ? inventory->GetWeaponInHands() : "");
  }
  Vector3 exit = vehicle->ExitPos ? vehicle->ExitPos->Position() : vehicle->transform().Position();
  // An exit point at height 0.4 is raised to 1.6, while one at 3 stays as it is.
  exit.y = std::max(exit.y, kLowestExitHeight);
  transform().SetPosition(exit);
  gameObject().SetActive(true);
  if (inventory) inventory->SelectWeapon(0, false);
  vehicle->ExitVehicle_ServerRpc(vehicle->transform().Position(), vehicle->transform().Rotation());
  vehicleIn = nullptr;
}

void PlayerController::AssignVars() {
  rb = GetComponent<platform::Rigidbody>();
  Camera = GetComponentInChildren<platform::Camera>(true);
}

void PlayerController::Damage(DamageData data) {
  NetworkPlayer* avatar = GetLocalNetPlayer();
  // Hits on the dead stop here, so a burst that goes on after the fatal hit cannot start a second
  // death.
  if ((avatar && avatar->God) || !Alive) return;
  const bool head = data.ColliderTag.value_or("") == "Head";
  // A head hit of force 30 takes 60, and a hit without a collider tag counts as a body hit.
  Health -= head ? data.force * 2 : data.force;
  // HealthRules measures the regeneration delay from this moment, so each accepted hit restarts
  // it.
  LastDamageTime = static_cast<float>(platform::Time::GameTime());
  if (head && flatAs) flatAs->PlayOneShot(HeadShotSound, 10);
  if (Health < 0) {
    Health = 0;
    OnDeath(false);
  } else if (Health > 100) {
    Health = 100;
  } else if (Health == 0) {
    OnDeath(false);
  }
  ShowHealth();
}

void PlayerController::Heal(float hp) {
  Health = std::clamp(Health + hp, 0.0f, 100.0f);
  ShowHealth();
}

void PlayerController::ShowHealth() const {
  // The bar takes a fraction, so 75 health is sent as 0.75.
  if (UiButtons* hud = UiButtons::instance.Get().Get()) hud->UpdateHealth(Health / 100);
}

void PlayerController::OnDeath(bool silent) {
  // Listeners run while Alive is still true and the player's own camera is still on.
  onPlayerDied->Invoke();
  if (!Camera || !rb) AssignVars();
  if (!DeathCam) {
    if (platform::Transform* cam = transform().Find("DeathCam")) DeathCam = &cam->gameObject();
  }
  if (ObjectGrabbing* grabbing = GetComponentInChildren<ObjectGrabbing>(true)) grabbing->GrabbedObject = nullptr;
  // Seconds until the automatic respawn, counted down in HealthRules only in modes that allow it.
  respawnTime = 2;
  if (NetworkPlayer* avatar = GetLocalNetPlayer()) avatar->PlayerDied_ServerRpc(silent);
  Alive = false;
  // However he died, the dead show no health: the bar empties and the blood screen covers the view.
  Health = 0;
  ShowHealth();
  // A kinematic body is not moved by gravity, so the dead player stays where he fell until Respawn
  // clears this.
  if (rb) rb->isKinematic = true;
  // The look control stays on, turning the death camera; only the view and the hands go.
  if (Camera) {
    Camera->SetEnabled(false);
    if (DeathCam) {
      // The death camera takes over the last view, so it starts from where the player was looking.
      DeathCam->transform().SetPositionAndRotation(Camera->transform().Position(), Camera->transform().Rotation());
    }
  }
  if (HandSway* hands = HandSway::instance.Get().Get()) hands->gameObject().SetActive(false);
  if (DeathCam) DeathCam->SetActive(true);
  UiButtons* hud = UiButtons::instance.Get().Get();
  if (hud && hud->PlayerInterface) hud->PlayerInterface->SetActive(false);
  if (WeaponController* weapons = WeaponController::instance.Get().Get()) weapons->OnShootButtonUp();
}

void PlayerController::Respawn() {
  Alive = true;
  if (NetworkPlayer* avatar = GetLocalNetPlayer()) avatar->PlayerRespawned_ServerRpc();
  if (rb) rb->isKinematic = false;
  if (Camera) Camera->SetEnabled(true);
  if (HandSway* hands = HandSway::instance.Get().Get()) hands->gameObject().SetActive(true);
  if (PlayerInventory* inventory = PlayerInventory::instance.Get().Get()) {
    // With no items there is nothing to select, so the step is skipped.
    if (!inventory->items.empty()) inventory->SelectWeapon(inventory->selctedWeaponid, false);
  }
  if (DeathCam) DeathCam->SetActive(false);
  UiButtons* hud = UiButtons::instance.Get().Get();
  if (hud && hud->PlayerInterface) hud->PlayerInterface->SetActive(true);
  MoveTo(GamemodeManager::GetSpawnPoint());
  // A shot trigger still pending from before the death would otherwise play on the new life.
  if (HandParent) HandParent->ResetTrigger("Shoot");
  Health = 100;
  ShowHealth();
}

void PlayerController::MoveTo(Vector3 position) {
  transform().SetPosition(position);
  // Without this, the speed of a long fall would carry on at the new place.
  if (rb) rb->SetVelocity(Vector3(0));
}

void PlayerController::HealthRules() {
  const float step = platform::Time::DeltaTime();
  // This goes straight to OnDeath, so the God flag checked in Damage does not prevent it. Alive is
  // then false, and the countdown below starts in the same frame.
  if (Alive && transform().Position().y < kDeathHeight) OnDeath(false);
  if (Alive) {
    const float sinceDamage = static_cast<float>(platform::Time::GameTime()) - LastDamageTime;
    if (GamemodeManager::HealthRegenEnabled() && Health < 100 && sinceDamage > GamemodeManager::HealthRegenTime()) {
      // Ten points a second: a frame of 0.02 s adds 0.2, and going from 40 to 100 takes 6 seconds.
      Heal(10 * step);
    }
  } else if (GamemodeManager::RespawnEnabled()) {
    respawnTime -= step;
    if (respawnTime <= 0) Respawn();
  }
}

void PlayerController::Awake() {
  instance = this;
  AssignVars();
}

void PlayerController::Start() {
  if (WeaponController* weapons = GetComponent<WeaponController>()) flatAs = weapons->flatAudioSource;
  platform::Log::Info("playerController start");
  if (GamemodeManager* modes = GamemodeManager::instance.Get().Get()) modes->PlayerReady();
  // A siege client is placed once the host's choice of crate reaches it.
  if (GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Siege && !Networking::isHost()) return;
  platform::Log::Info("GettingSpawnPoint");
  const Vector3 spawn = GamemodeManager::GetSpawnPoint();
  // A zero vector means that no spawn point was found, and the player keeps his place in the
  // scene.
  if (spawn != Vector3(0)) transform().SetPosition(spawn);
}

void PlayerController::OnNetworkSpawn() { SubscribeToOwnAvatar(); }

void PlayerController::SubscribeToOwnAvatar() {
  platform::NetworkManager* manager = platform::NetworkManager::Singleton();
  platform::NetworkObject* own = manager ? manager->LocalPlayerObject() : nullptr;
  if (!own) return;
  nply = own->GetComponent<NetworkPlayer>();
  if (Damagable* damagable = own->GetComponent<Damagable>()) {
    // Remembered for OnDestroy, and also the sign for Update that no further attempt is needed.
    damageSource_ = damagable;
    damageSubscription_ = damagable->onDamaged.Subscribe([this](DamageData data) { Damage(std::move(data)); });
  }
}

void PlayerController::OnDestroy() {
  // The handler captures this object, so it must be removed before the object goes; the avatar may
  // already be gone.
  if (Damagable* damagable = damageSource_.Get()) damagable->onDamaged.Unsubscribe(damageSubscription_);
  // A newer player may have taken the slot, and its entry must survive.
  if (instance.Get().Get() == this) instance = nullptr;
}

void PlayerController::FixedUpdate() {
  const platform::Vector2 stick = StickInput();
  const float deflection = glm::length(stick);
  const float speed = deflection > 0.99f ? RunningSpeed : WalkingSpeed;
  // The deflection scales the speed: half a stick gives 1.5 m/s, a full one 8. The axes are the
  // player's own, x to the right and z forward.
  const Vector3 move(speed * stick.x, 0, speed * stick.y);
  if (!Networking::RunningSingleplayer.Get()) {
    if (NetworkPlayer* avatar = GetLocalNetPlayer()) {
      avatar->WriteVelocity_ServerRpc(move);
      avatar->WriteSpineRotation_ServerRpc(CameraPitch());
    }
  }
  if (HandParent) HandParent->SetFloat("WalkSpeed", deflection);
  // Stays zero when there is no HUD or walking is not allowed, which stops the body below.
  Vector3 world(0);
  if (UiButtons::instance.Get() && UiButtons::CanWalk()) {
    if (HandParent) HandParent->SetBool("Walking", move.x != 0 || move.z != 0);
    world = move.x * transform().Right() + move.z * transform().Forward();
    world.y = 0;
  }
  const float step = platform::Time::DeltaTime();
  if (Alive) {
    // The vertical speed is kept for gravity and jumps; the horizontal one is overwritten, so
    // releasing the stick stops at once.
    if (rb) rb->SetVelocity({world.x, rb->Velocity().y, world.z});
    Footsteps();
  } else if (DeathCam) {
    DeathCam->transform().Translate(move * step, platform::Space::Self);
  }
}

void PlayerController::Footsteps() {
  if (!rb) return;
  // The full speed, falling included; in the air the count stays spent, so the step sounds on landing.
  FootStepDelay -= glm::length(rb->Velocity()) * platform::Time::DeltaTime();
  if (FootStepDelay > 0 || !isGrounded()) return;
  if (NetworkPlayer* avatar = GetLocalNetPlayer()) avatar->PlayFootStep_ServerRpc();
  // With 3 m between steps, running at 8 m/s sounds one about every 0.375 s and walking at 3 m/s
  // one a second.
  FootStepDelay = FootstepInterval;
}

void PlayerController::Update() {
  // The host's own avatar may be spawned after the scene's objects.
  if (!damageSource_ && IsSpawned()) SubscribeToOwnAvatar();
  HealthRules();
  if (platform::Input::GetKeyDown(platform::KeyCode::Space) && UiButtons::CanShootAndLook()) Jump();
}

float PlayerController::CameraPitch() const { return Camera ? Camera->transform().LocalEulerAngles().x : 0.0f; }
