/*
 * Runs one vehicle across the host and its clients. A seat request travels to the host, which
 * marks the seat taken, hands over ownership and sends the new driver the pose; ownership then
 * decides through Simulates who moves the body and reports crashes. Damage is judged on the host,
 * which sends the amount to all peers so that each lowers its own health. FixedUpdate stores the
 * velocity that OnCollisionEnter later reads, and Update places the wheels, eases the camera home
 * and then orbits it.
 */
#include "combat/vehicle.h"

#include <algorithm>
#include <cmath>

#include "combat/damagable.h"
#include "combat/explosive.h"
#include "combat/helicopter.h"
#include "combat/remote_point_reach.h"
#include "combat/rocket.h"
#include "combat/tank.h"
#include "core/fixed_touch_field.h"
#include "core/joystick.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/settings_manager.h"
#include "core/ui_buttons.h"
#include "platform/base/log.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/layers.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "platform/time/clock.h"
#include "platform/ui/image.h"
#include "world/destruction_manager.h"

namespace {

using platform::Quaternion;
using platform::Vector3;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Finite and far enough from zero length to stand for a rotation.
bool Sound(Quaternion q) {
  // A unit rotation has a squared length of 1, so rounding drift passes while an all-zero
  // quaternion, with 0, is refused. One NaN or infinite part makes the sum non-finite.
  const float length2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return std::isfinite(length2) && length2 > 0.5f;
}

float StickHorizontal() {
  Joystick* stick = Joystick::instance.Get().Get();
  return stick ? stick->Horizontal() : 0;
}

UiButtons* Hud() { return UiButtons::instance.Get().Get(); }

// Explosives and rockets set off their own blast; a crash into them is theirs to answer.
bool IsExplosive(const platform::GameObject& other) {
  return other.GetComponent<Explosive>() || other.GetComponent<Rocket>();
}

}  // namespace

Vehicle::Vehicle() {
  // Entering carries no owner requirement because the asker does not own the vehicle yet; leaving,
  // resupply and the crash sound are for the owner.
  RegisterServerRpc(kEnterVehicleCall, &Vehicle::EnterVehicleReceived);
  RegisterClientRpc(kEnterVehicleClientCall, &Vehicle::EnterVehicleClientReceived);
  RegisterServerRpc(kExitVehicleCall, &Vehicle::ExitVehicleReceived, platform::RpcRequire::Owner);
  RegisterServerRpc(kVehicleResupplyCall, &Vehicle::VehicleResupplyReceived, platform::RpcRequire::Owner);
  RegisterClientRpc(kVehicleDamagedCall, &Vehicle::VehicleDamagedReceived);
  RegisterClientRpc(kVehicleDestroyedCall, &Vehicle::VehicleDestroyedReceived);
  RegisterServerRpc(kSelfDamageSoundCall, &Vehicle::SelfDamageSoundReceived, platform::RpcRequire::Owner);
  RegisterClientRpc(kSelfDamageSoundClientCall, &Vehicle::SelfDamageSoundClientReceived);
  DriverSeatOccupied.OnValueChanged.Subscribe(
      [this](const bool& previous, const bool& occupied) { DriverSeatOccupiedChange(previous, occupied); });
}

void Vehicle::EnterVehicle_ServerRpc() { SendServerRpc(kEnterVehicleCall); }

void Vehicle::ExitVehicle_ServerRpc(Vector3 position, Quaternion rotation) {
  SendServerRpc(kExitVehicleCall, position, rotation);
}

void Vehicle::VehicleResupply_ServerRpc() { SendServerRpc(kVehicleResupplyCall); }

void Vehicle::SelfDamageSound_ServerRpc() { SendServerRpc(kSelfDamageSoundCall); }

void Vehicle::Awake() {
  if (Engine) Engine->SetEnabled(false);
  rb = GetComponent<platform::Rigidbody>();
  if (Camera) Camera->gameObject().SetActive(false);
  health = MaxHealth;
  if (Damagable* damagable = GetComponent<Damagable>()) {
    damagable->onDamaged.Subscribe([this](const DamageData& data) { Vehicle_onDamaged(data); });
  }
}

// Asks which vehicle the local player sits in, not who owns this one: the host owns parked
// networked vehicles without driving them.
bool Vehicle::DrivenHere() const {
  PlayerController* player = PlayerController::instance.Get().Get();
  return player && player->vehicleIn.Get() == this;
}

bool Vehicle::Simulates() const { return !IsSpawned() || IsOwner(); }

void Vehicle::UpdateKinematic() {
  // Has to be set again at spawn and at each change of ownership, since those events alter what
  // Simulates answers; a stale value would leave two devices moving the body, or none.
  if (rb) rb->isKinematic = !Simulates();
}

void Vehicle::OnNetworkSpawn() { UpdateKinematic(); }
void Vehicle::OnGainedOwnership() { UpdateKinematic(); }
void Vehicle::OnLostOwnership() { UpdateKinematic(); }

void Vehicle::DriverSeatOccupiedChange(const bool&, const bool& occupied) {
  platform::SetActive(DriverVisual, occupied);
  if (Engine) Engine->SetEnabled(occupied);
}

void Vehicle::EnterVehicleReceived(platform::ServerRpcParams params) {
  if (DriverSeatOccupied.Value()) return;
  NetworkPlayer* avatar = Networking::GetNetworkPlayer(params.SenderClientId);
  // Distance is measured from the host's copy of the sender's avatar, so the client supplies no
  // position of its own. A sender without an avatar is refused as well.
  if (!avatar || platform::Distance(avatar->transform().Position(), transform().Position()) > kRemotePointReach) {
    platform::Log::Warning("A seat request from client " + std::to_string(params.SenderClientId) +
                               " out of reach of the vehicle was dropped",
                           gameObject().Name());
    return;
  }
  DriverSeatOccupied.SetValue(true);
  GetNetworkObject()->ChangeOwnership(params.SenderClientId);
  // The pose goes to the new driver alone, whose device starts simulating from where the host has
  // the vehicle and not from a lagging copy.
  SendClientRpc(kEnterVehicleClientCall, platform::RpcTargets::Only({params.SenderClientId}), transform().Position(),
                transform().Rotation());
  avatar->PlayerEnteredVehicle_ClientRpc();
}

void Vehicle::EnterVehicleClientReceived(Vector3 position, Quaternion rotation) {
  transform().SetPositionAndRotation(position, rotation);
  if (PlayerController* player = PlayerController::GetInstance()) player->EnterVehicle(*this);
}

void Vehicle::ExitVehicleReceived(Vector3 position, Quaternion rotation, platform::ServerRpcParams params) {
  const bool sound = Finite(position) && Sound(rotation) &&
                     platform::Distance(position, transform().Position()) <= kRemotePointReach;
  if (!sound) {
    platform::Log::Warning("A leaving pose from client " + std::to_string(params.SenderClientId) +
                               " that is not finite or out of reach was refused",
                           gameObject().Name());
  } else {
    transform().SetPositionAndRotation(position, glm::normalize(rotation));
  }
  // The seat is freed even when the pose was refused; otherwise a bad pose would leave the vehicle
  // occupied. It then stays where the host last had it.
  FreeSeat(params.SenderClientId);
}

// Takes the driver's id as an argument because the owner id no longer names the driver once
// RemoveOwnership has run. A driver who has disconnected may have no avatar left, hence the null
// test.
void Vehicle::FreeSeat(std::uint64_t driver) {
  GetNetworkObject()->RemoveOwnership();
  DriverSeatOccupied.SetValue(false);
  if (NetworkPlayer* avatar = Networking::GetNetworkPlayer(driver)) avatar->PlayerLeftVehicle_ClientRpc();
}

void Vehicle::FreeSeatsOf(std::uint64_t id) {
  platform::World* world = platform::World::Current();
  if (!world) return;
  for (Vehicle* vehicle : world->FindObjectsOfType<Vehicle>()) {
    // The occupied test matters when the id is the host's own, since parked vehicles belong to it
    // as well.
    if (vehicle->IsSpawned() && vehicle->IsServer() && vehicle->DriverSeatOccupied.Value() &&
        vehicle->OwnerClientId() == id) {
      vehicle->FreeSeat(id);
    }
  }
}

void Vehicle::VehicleResupplyReceived() {
  if (Tank* tank = GetComponent<Tank>()) tank->ammunition.SetValue(Tank::kFullLoad);
  if (Helicopter* helicopter = GetComponent<Helicopter>()) helicopter->ammunition.SetValue(helicopter->MaxAmmo);
}

// An explosion counts in full; other damage is scaled by defaultDamageMultiplier, or ignored while
// DamagedOnlyByExplosive is set. A bullet of force 100 with a multiplier of 0.5 costs 50 health.
void Vehicle::Vehicle_onDamaged(DamageData data) {
  if (!Networking::isHost() || !IsSpawned() || !IsServer()) return;
  float amount = 0;
  if (data.damageType == DamageData::DamageType::Explosion) {
    amount = data.force;
  } else if (!DamagedOnlyByExplosive) {
    amount = data.force * defaultDamageMultiplier;
  } else {
    return;
  }
  // No health is subtracted here: VehicleDamagedReceived does it on each peer, and the test that
  // follows reads the host's copy.
  SendClientRpc(kVehicleDamagedCall, platform::RpcTargets::All(), amount);
  if (health > 0) return;
  // The wreck takes the vehicle's pose and the driver is looked up by owner id, so both come
  // before the despawn.
  SendClientRpc(kVehicleDestroyedCall, platform::RpcTargets::All());
  if (DriverSeatOccupied.Value()) {
    if (NetworkPlayer* avatar = Networking::GetNetworkPlayer(OwnerClientId())) avatar->PlayerLeftVehicle_ClientRpc();
  }
  GetNetworkObject()->Despawn(true);
}

void Vehicle::VehicleDamagedReceived(float damage) {
  health -= damage;
  // With a MaxHealth of 1500 the effects start below 1125, 750 and 300. They add up: one hit of
  // 1300 leaves 200 and switches on all three, and none is switched off here.
  if (health < 0.75f * MaxHealth) platform::SetActive(LowDamageEffect, true);
  if (health < 0.5f * MaxHealth) platform::SetActive(HighDamageEffect, true);
  if (health < 0.2f * MaxHealth) platform::SetActive(CriticalDamageEffect, true);
}

void Vehicle::VehicleDestroyedReceived() {
  if (DestroyedModel.Empty()) return;
  if (platform::GameObject* wreck = platform::Content::Instantiate(GetWorld(), DestroyedModel.path)) {
    wreck->transform().SetPositionAndRotation(transform().Position(), transform().Rotation());
  }
  // Cleared so that a second call leaves no second wreck.
  DestroyedModel = {};
}

void Vehicle::OnDestroy() {
  if (!DrivenHere()) return;
  if (PlayerController* player = PlayerController::instance.Get().Get()) player->OnExitVehicle();
  if (UiButtons* hud = Hud()) hud->OnExitVehicle();
}

void Vehicle::SelfDamageSoundReceived() { SendClientRpc(kSelfDamageSoundClientCall, platform::RpcTargets::All()); }

void Vehicle::SelfDamageSoundClientReceived() {
  if (DestructionManager* manager = DestructionManager::instance.Get().Get()) {
    manager->PlayClipPooled(SelfDamageSound, transform().Position(), 1, 0.8f, 1.2f, 20, 70);
  }
}

void Vehicle::FixedUpdate() {
  if (!rb) return;
  LastVelocity = rb->Velocity();
  LastAngVelocity = rb->AngularVelocity();
  speed = platform::SqrMagnitude(LastVelocity);
}

void Vehicle::Update() {
  steerForce = StickHorizontal();
  const bool driven = DrivenHere();
  PlayerController* player = PlayerController::instance.Get().Get();
  if (driven && ExitPos) player->transform().SetPosition(ExitPos->Position());
  UiButtons* hud = Hud();
  DriveWheels(driven, hud ? hud->Acceleration : 0);
  if (IsTank && driven && steerForce != 0) {
    transform().Rotate(platform::axis::Up, steerForce * TankSteerTorque * platform::Time::DeltaTime());
  }
  // Has to come before OrbitCamera: the easing moves the camera toward its rest place, and the
  // wall check then works on the result. In the other order the camera would slide back toward the
  // wall after being pulled in.
  RestCamera();
  if (!driven) return;
  if (hud && hud->VehicleHealth) hud->VehicleHealth->fillAmount = health / MaxHealth;
  OrbitCamera();
}

void Vehicle::DriveWheels(bool driven, float acceleration) {
  UiButtons* hud = Hud();
  const float brakes = hud ? hud->CarBrakes : 0;
  for (VehicleWheel& wheel : wheels) {
    platform::WheelCollider* collider = wheel.collider.Get();
    if (!collider) continue;
    if (platform::Transform* model = collider->transform().GetChild(0)) {
      Vector3 position;
      Quaternion rotation;
      collider->GetWorldPose(position, rotation);
      model->SetPosition(position);
      if (!IsTank) model->SetRotation(rotation);
    }
    if (driven) {
      // At 6 units per second speed is 36, under the default MaxSpeed of 50; at 8 it is 64, and
      // the torque is cut forwards and backwards alike, so the vehicle coasts.
      if (wheel.DriveWheel) collider->motorTorque = speed < MaxSpeed ? acceleration * Torque : 0;
      if (!wheel.DriveWheel && !IsTank) collider->steerAngle = steerForce * MaxSteerAngle;
      collider->brakeTorque = BrakeTorque * brakes;
    }
    // Comes after the pedal brake and overrides it, so a tank is held once the accelerator is
    // released. It stands outside the driven block so that a parked tank brakes as well.
    if (IsTank && acceleration == 0) collider->brakeTorque = BrakeTorque;
  }
}

void Vehicle::RestCamera() {
  if (!Camera) return;
  platform::Transform& camera = Camera->transform();
  const float t = std::clamp(CamLerp, 0.0f, 1.0f);
  camera.SetLocalPosition(platform::Lerp(camera.LocalPosition(), Vector3(0), t));
  camera.SetLocalRotation(platform::Slerp(camera.LocalRotation(), platform::Identity(), t));
}

void Vehicle::OrbitCamera() {
  if (!CameraOrbitCenter) return;
  const platform::Vector2 drag = FixedTouchField::TouchDist.Get();
  const float sensitivity = SettingsManager::SensetivityMultip.Get();
  // A drag of (20, 10) at sensitivity 1 adds 10 degrees of yaw and takes 5 off the pitch; the
  // clamp keeps the view from tipping over the top.
  y += drag.x * 0.5f * sensitivity;
  x = std::clamp(x + drag.y * -0.5f * sensitivity, -90.0f, 90.0f);
  CameraOrbitCenter->SetLocalEulerAngles({x, y, 0});
  if (!Camera) return;
  const Vector3 centre = CameraOrbitCenter->Position();
  const Vector3 toCamera = Camera->transform().Position() - centre;
  if (platform::SqrMagnitude(toCamera) < 1e-8f) return;
  const Vector3 direction = platform::Normalized(toCamera);
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  const platform::LayerMask mask = ~platform::Layers::GetMask({"Prop"});
  // A wall 3 units from the pivot puts the camera at 2.5; without a hit it keeps the place
  // RestCamera gave it. Props are masked out and triggers ignored, so neither pulls it in.
  if (auto hit = physics.Raycast(centre, direction, CameraDistance, mask, platform::QueryTriggers::Ignore)) {
    Camera->transform().SetPosition(hit->point - direction * kCameraWallGap);
  }
}

void Vehicle::OnCollisionEnter(const platform::Collision& collision) {
  if (!Simulates() || !collision.collider) return;
  const platform::GameObject& other = collision.collider->gameObject();
  if (other.Layer() == 8 || other.Layer() == 17) return;
  // The physics reports the contact once the solver has stopped the bodies; the speed the vehicle
  // came in with is its velocity at the last step, relative to the other side.
  const Vector3 otherVelocity = collision.rigidbody ? collision.rigidbody->Velocity() : Vector3(0);
  // Taking the larger keeps a crash at full strength when the reported relative velocity is
  // already spent: 5 units per second into a wall still gives 25.
  const float v2 = std::max(platform::SqrMagnitude(collision.relativeVelocity),
                            platform::SqrMagnitude(LastVelocity - otherVelocity));
  CrashInto(collision, v2);
  if (other.CompareTag("QuadTreeParent")) DamageStructure(collision, v2);
}

void Vehicle::CrashInto(const platform::Collision& collision, float v2) {
  const platform::GameObject& other = collision.collider->gameObject();
  const bool explosive = IsExplosive(other);
  const auto type = static_cast<std::int32_t>(DamageData::DamageType::Default);
  Damagable* target = other.GetComponent<Damagable>();
  if (target && !explosive && v2 > 0.5f * DamageMagnitude) {
    // The host refuses a larger hit, so a fast crash sends the most it accepts.
    target->NetDamage(0, std::min(v2 * kCrashDamageFactor, Damagable::kLargestHitDamage), "", type);
  }
  if (!DamageSelfOnCollision || explosive || v2 <= SelfDamageMagnitude) return;
  if (!SelfDamageSound.empty()) SelfDamageSound_ServerRpc();
  if (Damagable* self = GetComponent<Damagable>()) {
    // Sent as an explosion so that Vehicle_onDamaged counts it in full, even on a vehicle that
    // ignores other damage.
    self->NetDamage(0, std::min(v2 * SelfDamageMultiplier, Damagable::kLargestHitDamage), "",
                    static_cast<std::int32_t>(DamageData::DamageType::Explosion));
  }
}

void Vehicle::DamageStructure(const platform::Collision& collision, float v2) {
  DestructionManager* manager = DestructionManager::instance.Get().Get();
  if (v2 > DamageMagnitude && manager && !collision.contacts.empty()) {
    std::vector<platform::RaycastHit> points;
    for (std::size_t i = 0; i < std::min(collision.contacts.size(), kMostCrashPoints); ++i) {
      platform::RaycastHit hit;
      hit.point = collision.contacts[i].point;
      hit.normal = collision.contacts[i].normal;
      hit.collider = collision.collider;
      points.push_back(hit);
    }
    manager->DoDamage(points.front(), DamageDepth, DamageRadius, points, false, false);
  }
  if (!rb) return;
  // Gives back the motion from before the impact, so the vehicle drives on through a structure
  // instead of being stopped by it.
  rb->SetVelocity(LastVelocity);
  rb->SetAngularVelocity(LastAngVelocity);
}
