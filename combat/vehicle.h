// A drivable vehicle with one driver seat. The host grants the seat and hands the vehicle to the
// driver's device, which alone drives it, orbits its camera and applies its crash damage; every
// other peer keeps the body kinematic and follows the owner's transform. The host alone changes its
// health and destroys it. Tanks and helicopters add their own component beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "combat/damage_data.h"
#include "combat/vehicle_wheel.h"
#include "platform/audio/audio_source.h"
#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_variable.h"
#include "platform/object/field_codec.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

class Vehicle : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kEnterVehicleCall = 3303194107u;
  static constexpr std::uint32_t kEnterVehicleClientCall = 3635169549u;
  static constexpr std::uint32_t kExitVehicleCall = 1580806283u;
  static constexpr std::uint32_t kVehicleResupplyCall = 3895565236u;
  static constexpr std::uint32_t kVehicleDamagedCall = 1502478862u;
  static constexpr std::uint32_t kVehicleDestroyedCall = 3638076613u;
  static constexpr std::uint32_t kSelfDamageSoundCall = 3257562155u;
  static constexpr std::uint32_t kSelfDamageSoundClientCall = 925156647u;
  // Damage to others per unit of squared crash speed.
  static constexpr float kCrashDamageFactor = 50;
  // The camera stops this far short of what its pull-in ray hits.
  static constexpr float kCameraWallGap = 0.5f;
  // At most this many contact points of one crash damage a structure.
  static constexpr std::size_t kMostCrashPoints = 4;

  // Which controls of the HUD's vehicle panel this vehicle uses.
  bool RotateButtons = false;
  bool Crosshair = false;
  bool ShootButton = false;
  bool ResupplyButton = false;
  std::vector<VehicleWheel> wheels;
  float Torque = 1200;
  // Degrees per second at full steering, for a tank.
  float TankSteerTorque = 1;
  float BrakeTorque = 1200;
  // Compared with `speed`, the squared speed.
  float MaxSpeed = 50;
  float MaxHealth = 1500;
  float health = 0;
  float MaxSteerAngle = 30;
  // Squared crash speed above which a structure is damaged; half of it for others.
  float DamageMagnitude = 3;
  float DamageRadius = 1.5f;
  float DamageDepth = 0.4f;
  // Off until the local player drives.
  platform::Ref<platform::Camera> Camera;
  // The pivot the driver's look turns; the camera's rest parent sits under it.
  platform::Ref<platform::Transform> CameraOrbitCenter;
  // Where the driver's rig waits while driving and stands after leaving.
  platform::Ref<platform::Transform> ExitPos;
  float CameraDistance = 5;
  float CamLerp = 0.05f;
  platform::Ref<platform::Rigidbody> rb;
  platform::Vector3 LastVelocity{0};
  platform::Vector3 LastAngVelocity{0};
  // Only the host writes it.
  platform::NetworkVariable<bool> DriverSeatOccupied{this, false};
  platform::Ref<platform::GameObject> DriverVisual;
  // No steered wheels, turning on the spot, wheel models keep their own rotation.
  bool IsTank = false;
  platform::TemplateRef DestroyedModel;
  platform::Ref<platform::GameObject> LowDamageEffect;
  platform::Ref<platform::GameObject> HighDamageEffect;
  platform::Ref<platform::GameObject> CriticalDamageEffect;
  std::string SelfDamageSound;
  bool DamageSelfOnCollision = false;
  float SelfDamageMagnitude = 1;
  float SelfDamageMultiplier = 1;
  bool DamagedOnlyByExplosive = true;
  float defaultDamageMultiplier = 1;
  platform::Ref<platform::AudioSource> Engine;
  // Orbit pitch (kept within -90..90) and yaw of the camera, degrees.
  float x = 0;
  float y = 0;
  float speed = 0;
  float steerForce = 0;

  Vehicle();

  // Any player asks the host for the seat.
  void EnterVehicle_ServerRpc();
  // Owner only: the driver leaves; the vehicle is left at this pose.
  void ExitVehicle_ServerRpc(platform::Vector3 position, platform::Quaternion rotation);
  // Owner only: refills the turret's rockets on the host.
  void VehicleResupply_ServerRpc();
  // Owner only: every peer hears the crash.
  void SelfDamageSound_ServerRpc();

  // Host: the client `id` left or was kicked; every seat it held is freed and taken back.
  static void FreeSeatsOf(std::uint64_t id);
  // The local player drives this vehicle.
  bool DrivenHere() const;
  // This device simulates the body: it owns the vehicle, or the vehicle is not networked.
  bool Simulates() const;

  void Awake() override;
  void OnDestroy() override;
  void OnNetworkSpawn() override;
  void OnGainedOwnership() override;
  void OnLostOwnership() override;
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter(const platform::Collision& collision) override;

 private:
  void EnterVehicleReceived(platform::ServerRpcParams params);
  void EnterVehicleClientReceived(platform::Vector3 position, platform::Quaternion rotation);
  void ExitVehicleReceived(platform::Vector3 position, platform::Quaternion rotation, platform::ServerRpcParams params);
  void VehicleResupplyReceived();
  void VehicleDamagedReceived(float damage);
  void VehicleDestroyedReceived();
  void SelfDamageSoundReceived();
  void SelfDamageSoundClientReceived();

  void Vehicle_onDamaged(DamageData data);
  void DriverSeatOccupiedChange(const bool& previous, const bool& occupied);
  void FreeSeat(std::uint64_t driver);
  void UpdateKinematic();
  void DriveWheels(bool driven, float acceleration);
  void OrbitCamera();
  void RestCamera();
  void CrashInto(const platform::Collision& collision, float v2);
  void DamageStructure(const platform::Collision& collision, float v2);
};
