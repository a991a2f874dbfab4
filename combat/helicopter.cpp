/*
 * Flies the aircraft on the peer that drives it and fires its rockets through the server.
 * FixedUpdate steers first and then advances the spool-up, whose timer both gates flight and sets
 * the engine's pitch and volume on every peer. Update handles the sight and the trigger on the
 * driving peer alone. A shot travels from Shoot to the server in ShootReceived, which takes the
 * ammunition and sends the sound back to all peers.
 */
#include "combat/helicopter.h"

#include <algorithm>

#include "combat/vehicle.h"
#include "combat/vehicle_rocket.h"
#include "combat/vehicle_sight.h"
#include "core/joystick.h"
#include "core/networking.h"
#include "core/ui_buttons.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "platform/time/clock.h"
#include "world/destruction_manager.h"

namespace {

constexpr float kSightRange = 3000;

// Without a joystick the input is neutral, so Pitch and Roll settle back to level.
platform::Vector2 Stick() {
  Joystick* stick = Joystick::instance.Get().Get();
  return stick ? stick->Direction() : platform::Vector2(0);
}

}  // namespace

Helicopter::Helicopter() {
  RegisterServerRpc(kShootCall, &Helicopter::ShootReceived, platform::RpcRequire::Owner);
  RegisterClientRpc(kShootSoundCall, &Helicopter::ShootSoundReceived);
}

void Helicopter::Awake() {
  source = GetComponent<platform::AudioSource>();
  rb = GetComponent<platform::Rigidbody>();
  vehicle = GetComponent<Vehicle>();
  if (vehicle) {
    vehicle->DriverSeatOccupied.OnValueChanged.Subscribe(
        [this](const bool& previous, const bool& occupied) { DriverChange(previous, occupied); });
  }
  panStart = transform().EulerAngles().y;
}

void Helicopter::OnNetworkSpawn() {
  if (IsServer()) ammunition.SetValue(MaxAmmo);
}

bool Helicopter::FliesHere() const { return vehicle && vehicle->DrivenHere(); }

void Helicopter::DriverChange(const bool&, const bool& occupied) {
  if (HeliAnim) HeliAnim->SetBool("Starting", occupied);
  // Fly sets an absolute rotation from panStart, so the heading is taken afresh here; otherwise
  // the aircraft would snap back to the heading of its last flight.
  if (occupied && FliesHere()) panStart = transform().EulerAngles().y;
}

void Helicopter::FixedUpdate() {
  if (rb && vehicle) rb->isKinematic = !vehicle->Simulates();
  const float step = platform::Time::FixedDeltaTime();
  // Fly runs before Spool, so flight begins on the step after the timer reaches StartDuration.
  if (FliesHere() && StartElapsed >= StartDuration) Fly(step);
  Spool(step);
}

void Helicopter::Fly(float step) {
  UiButtons* hud = UiButtons::instance.Get().Get();
  const float acceleration = hud ? hud->Acceleration : 0;
  const float side = hud ? hud->SideAcceleration : 0;
  const platform::Vector2 stick = Stick();
  // Clamping to 1 keeps a large LerpForce from carrying the smoothed values past their targets.
  const float k = std::clamp(LerpForce * step, 0.0f, 1.0f);
  Pitch += (stick.y - Pitch) * k;
  Roll += (-stick.x - Roll) * k;
  Pan += (side - Pan) * k;
  VerticalAcceleration = acceleration;
  // This is added per physics step without scaling by `step`: a Pan of 1 and a PanForce of 2 turn
  // the aircraft 2 degrees each step.
  panStart += Pan * PanForce;
  if (!rb) return;
  const float gravity = GetWorld().GetSystem<platform::PhysicsWorld>().Gravity().y;
  // Gravity's y is negative, so subtracting it adds lift: at -9.81 and no pedal the push is 9.81,
  // which holds a level aircraft up. The push follows the aircraft's own up, so tilting it also
  // moves it sideways.
  rb->AddForce(transform().Up() * (acceleration * VerticalForce - gravity), platform::ForceMode::Acceleration);
  rb->MoveRotation(platform::Euler(Pitch * TiltForce, panStart, Roll * TiltForce));
}

// The timer may overshoot either end by up to a step, which is why t is limited below. Halfway
// through the start, t is 0.5, the pitch 0.8 and the volume 0.225.
void Helicopter::Spool(float step) {
  const bool occupied = vehicle && vehicle->DriverSeatOccupied.Value();
  if (occupied && StartElapsed <= StartDuration) {
    StartElapsed += step;
  } else if (!occupied && StartElapsed > 0) {
    StartElapsed -= step;
  }
  if (!source) return;
  // A StartDuration of 0 counts as fully started and avoids a division by zero.
  const float t = StartDuration > 0 ? StartElapsed / StartDuration : 1;
  source->pitch = t < 0 ? 0.3f : 0.3f + std::min(t, 1.0f);
  source->volume = t < 0 ? 0 : 0.45f * std::min(t, 1.0f);
}

void Helicopter::Update() {
  if (!FliesHere() || !RocketLauncherMuzzle) return;
  VehicleSight::ShowRockets(ammunition.Value());
  if (VehicleSight::Trigger(ReloadDurationElapsed, ReloadDuration, ammunition.Value())) Shoot();
  VehicleSight::Place(*RocketLauncherMuzzle, kSightRange, vehicle->Camera.Get());
}

// The muzzle is dereferenced unchecked; Update has tested it before calling, and any other caller
// must do the same.
void Helicopter::Shoot() {
  const platform::Transform& muzzle = *RocketLauncherMuzzle;
  Shoot_ServerRpc(muzzle.Position() + muzzle.Forward(), muzzle.Forward());
}

void Helicopter::Shoot_ServerRpc(platform::Vector3 position, platform::Vector3 direction) {
  SendServerRpc(kShootCall, position, direction);
}

void Helicopter::ShootReceived(platform::Vector3 position, platform::Vector3 direction, platform::ServerRpcParams params) {
  if (!RocketLauncherMuzzle) return;
  // A refused shot costs no ammunition and makes no sound.
  if (!FireVehicleRocket(Rocket, position, direction, *RocketLauncherMuzzle, ammunition.Value(), params.SenderClientId,
                         gameObject())) {
    return;
  }
  ammunition.SetValue(ammunition.Value() - 1);
  SendClientRpc(kShootSoundCall, platform::RpcTargets::All());
}

void Helicopter::ShootSoundReceived() {
  DestructionManager* manager = DestructionManager::instance.Get().Get();
  if (manager && RocketLauncherMuzzle) {
    manager->PlayClipPooled(ShootSound, RocketLauncherMuzzle->Position(), 1, 1, 1, 5, 50);
  }
}
