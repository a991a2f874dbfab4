// A flying vehicle, a further component beside its `Vehicle`: the rotor spools up while the seat is
// taken, and once it is up the owner's stick tilts the aircraft, the side pedals turn it and the
// forward pedals lift it; rockets leave the launcher through the host. The body is kinematic on
// every peer but the owner's.
#pragma once

#include <cstdint>
#include <string>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_variable.h"
#include "platform/object/field_codec.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/physics/rigidbody.h"

class Vehicle;

class Helicopter : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kShootCall = 4116777687u;
  static constexpr std::uint32_t kShootSoundCall = 151208340u;

  float VerticalForce = 0;
  // Degrees of pitch and roll per unit of smoothed stick.
  float TiltForce = 0;
  // Degrees of yaw per physics step per unit of smoothed side pedal.
  float PanForce = 0;
  platform::Ref<platform::Transform> RocketLauncherMuzzle;
  float VerticalAcceleration = 0;
  float Pitch = 0;
  float Roll = 0;
  float Pan = 0;
  float LerpForce = 0;
  float panStart = 0;
  platform::Ref<platform::Rigidbody> rb;
  platform::Ref<Vehicle> vehicle;
  platform::TemplateRef Rocket;
  float ReloadDuration = 0;
  std::int32_t MaxAmmo = 25;
  platform::NetworkVariable<std::int32_t> ammunition{this, 25};
  float ReloadDurationElapsed = 0;
  std::string ShootSound;
  platform::Ref<platform::Animator> HeliAnim;
  platform::Ref<platform::AudioSource> source;
  float StartDuration = 4;
  float StartElapsed = 0;

  Helicopter();

  void Shoot();
  void Shoot_ServerRpc(platform::Vector3 position, platform::Vector3 direction);
  void DriverChange(const bool& previous, const bool& occupied);

  void Awake() override;
  void OnNetworkSpawn() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  void ShootReceived(platform::Vector3 position, platform::Vector3 direction, platform::ServerRpcParams params);
  void ShootSoundReceived();
  bool FliesHere() const;
  void Fly(float step);
  void Spool(float step);
};
