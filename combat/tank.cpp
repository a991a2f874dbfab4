/*
 * Splits the tank's work between the driver's device, the other peers and the host. Each frame the
 * tower and gun first turn toward the camera's orbit centre; then the driver's device reads its
 * controls and publishes pose and speeds, while other peers apply the published pose. A shot goes
 * from Drive through Shoot to the host, which spends a round and has all peers play the effects.
 * Without a Vehicle on the same object, Update does nothing.
 */
#include "combat/tank.h"

#include <algorithm>
#include <cmath>

#include "combat/vehicle.h"
#include "combat/vehicle_rocket.h"
#include "combat/vehicle_sight.h"
#include "core/ui_buttons.h"
#include "platform/time/clock.h"

namespace {

constexpr float kSightRange = 1000;
// The gun's arc: up to 18 degrees up, 7 down.
constexpr float kGunHighest = 342;
constexpr float kGunLowest = 367;
// The tower sounds while it trails the camera by more than this, degrees.
constexpr float kTowerSoundLag = 0.5f;

}  // namespace

Tank::Tank() {
  RegisterServerRpc(kShootCall, &Tank::ShootReceived, platform::RpcRequire::Owner);
  RegisterClientRpc(kShootSoundCall, &Tank::ShootSoundReceived);
}

float Tank::ClampAngle(float current, float min, float max) {
  const float half = std::abs(std::fmod(min - max + 180, 360.0f) - 180) * 0.5f;
  const float mid = min + half;
  const float toMid = mid - current;
  const float r = std::clamp(toMid - std::floor(toMid / 360) * 360, 0.0f, 360.0f);
  // The signed shorter way to mid: a difference of 344.5 becomes -15.5.
  const float d = r > 180 ? r - 360 : r;
  const float offset = std::abs(d) - half;
  if (offset <= 0) return current;
  if (-offset < d && d < offset) return mid;
  const float target = current + d;
  if (std::abs(target - current) <= offset) return target;
  return current + offset * (target - current >= 0 ? 1.0f : -1.0f);
}

void Tank::Awake() {
  vehicle = GetComponent<Vehicle>();
  if (!TankTracks) return;
  const std::vector<platform::MaterialPtr>& own = TankTracks->materials();
  // Slot 0 is the left track and slot 1 the right; TurnTracks skips a track whose material was not
  // found.
  if (own.size() > 0) LeftTracks = own[0];
  if (own.size() > 1) RightTracks = own[1];
}

void Tank::Update() {
  if (!vehicle) return;
  const float dt = platform::Time::DeltaTime();
  TurnTurret(dt);
  if (vehicle->Engine) {
    // Pitch runs from 1 at rest to 1.3 at full effort, volume from 0.5 to 1.
    const float a = std::min(std::abs(acceleration.Value()), 1.0f);
    vehicle->Engine->pitch = 1 + 0.3f * a;
    vehicle->Engine->volume = 0.5f + 0.5f * a;
  }
  if (vehicle->DrivenHere()) {
    Drive();
  } else {
    // Comes after TurnTurret, so the published gun pitch replaces the one just computed, and the
    // published yaw guides the tower from the next frame.
    FollowPublishedPose();
  }
  // The last published speeds remain when the driver leaves; without this check the tracks would
  // go on moving.
  if (vehicle->DriverSeatOccupied.Value()) TurnTracks(dt);
}

void Tank::TurnTurret(float dt) {
  platform::Transform* centre = vehicle->CameraOrbitCenter.Get();
  if (!centre) return;
  if (TankTower) {
    const platform::Vector3 before = TankTower->LocalEulerAngles();
    const platform::Quaternion turned =
        platform::RotateTowards(TankTower->LocalRotation(), centre->LocalRotation(), TowerRotationSpeed * dt);
    // Only the yaw of the turned rotation is kept, so the camera's pitch never tilts the tower.
    TankTower->SetLocalEulerAngles({before.x, platform::EulerAngles(turned).y, before.z});
  }
  if (TankMuzzle) TankMuzzle->SetLocalEulerAngles({ClampAngle(centre->LocalEulerAngles().x, kGunHighest, kGunLowest), 0, 0});
  if (TankTower && TankTowerSound) {
    const float lag = TankTower->LocalEulerAngles().y - centre->LocalEulerAngles().y;
    TankTowerSound->volume = lag > kTowerSoundLag ? 1.0f : 0.0f;
  }
}

void Tank::Drive() {
  VehicleSight::ShowRockets(ammunition.Value());
  if (TankMuzzleEnd && VehicleSight::Trigger(ReloadDurationElapsed, ReloadDuration, ammunition.Value())) Shoot();
  UiButtons* hud = UiButtons::instance.Get().Get();
  const float pedal = hud ? hud->Acceleration : 0;
  const float steer = vehicle->steerForce;
  // The larger of the two, so turning on the spot also revs the engine.
  acceleration.SetValue(std::max(std::abs(pedal), std::abs(steer)));
  if (vehicle->CameraOrbitCenter) cameraRotation.SetValue(vehicle->CameraOrbitCenter->LocalEulerAngles().y);
  if (TankMuzzle) muzzleRotation.SetValue(TankMuzzle->LocalEulerAngles().x);
  if (steer == 0) {
    RightWheelsSpeed.SetValue(WheelsSpeed * pedal);
    LeftWheelsSpeed.SetValue(WheelsSpeed * pedal);
  } else {
    // Steering overrides the pedal and drives the sides in opposite directions: steer 0.5 at
    // WheelsSpeed 10 gives right -5 and left 5.
    RightWheelsSpeed.SetValue(-steer * WheelsSpeed);
    LeftWheelsSpeed.SetValue(steer * WheelsSpeed);
  }
  if (TankMuzzleEnd) VehicleSight::Place(*TankMuzzleEnd, kSightRange, vehicle->Camera.Get());
}

void Tank::FollowPublishedPose() {
  if (platform::Transform* centre = vehicle->CameraOrbitCenter.Get()) {
    const platform::Vector3 e = centre->LocalEulerAngles();
    centre->SetLocalEulerAngles({e.x, cameraRotation.Value(), e.z});
  }
  if (TankMuzzle) TankMuzzle->SetLocalEulerAngles({muzzleRotation.Value(), 0, 0});
}

void Tank::TurnTracks(float dt) {
  // Each peer adds up its own distance from the shared speeds: speed 10 with multiplier 0.01
  // lowers it by 0.1 a second.
  distanceTraveledLeft -= LeftWheelsSpeed.Value() * TravelMultiplier * dt;
  distanceTraveledRight -= RightWheelsSpeed.Value() * TravelMultiplier * dt;
  for (const auto& wheel : RightWheels) {
    if (wheel) wheel->Rotate({RightWheelsSpeed.Value() * dt, 0, 0});
  }
  for (const auto& wheel : LeftWheels) {
    if (wheel) wheel->Rotate({LeftWheelsSpeed.Value() * dt, 0, 0});
  }
  if (RightTracks) RightTracks->SetFloat("_Travel", distanceTraveledRight);
  if (LeftTracks) LeftTracks->SetFloat("_Travel", distanceTraveledLeft);
}

// TankMuzzleEnd must be set, which Drive checks. The rocket's start is named one unit ahead of the
// muzzle, and the recoil is applied here without waiting for the host's reply.
void Tank::Shoot() {
  const platform::Transform& end = *TankMuzzleEnd;
  Shoot_ServerRpc(end.Position() + end.Forward(), end.Forward());
  if (vehicle->rb) vehicle->rb->AddForceAtPosition(-end.Forward() * ShootForce, end.Position(), platform::ForceMode::Impulse);
}

void Tank::Shoot_ServerRpc(platform::Vector3 position, platform::Vector3 direction) {
  SendServerRpc(kShootCall, position, direction);
}

void Tank::ShootReceived(platform::Vector3 position, platform::Vector3 direction, platform::ServerRpcParams params) {
  if (!TankMuzzleEnd) return;
  // When no rocket is fired, no round is spent and no peer plays the shot.
  if (!FireVehicleRocket(Rocket, position, direction, *TankMuzzleEnd, ammunition.Value(), params.SenderClientId,
                         gameObject())) {
    return;
  }
  ammunition.SetValue(std::clamp(ammunition.Value() - 1, 0, 1000));
  SendClientRpc(kShootSoundCall, platform::RpcTargets::All());
}

void Tank::ShootSoundReceived() {
  if (platform::AudioSource* own = GetComponent<platform::AudioSource>()) own->PlayOneShot(TankShootSound, 1);
  if (ShootEffect) ShootEffect->Play(true);
  if (TankMuzzleAnim) TankMuzzleAnim->SetTrigger("Shoot");
}
