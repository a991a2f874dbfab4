// The tank's own part beside its `Vehicle`: the tower follows the driver's camera yaw at a limited
// rate, the gun follows its pitch within fixed limits, rockets leave the gun through the host with a
// reload and a recoil, and the tracks scroll and the wheels spin with the track speeds. The driver's
// device publishes the turret pose and the track speeds; the other peers apply them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/fx/particle_system.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_variable.h"
#include "platform/object/field_codec.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

class Vehicle;

class Tank : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kShootCall = 1175136996u;
  static constexpr std::uint32_t kShootSoundCall = 1490260180u;
  static constexpr std::int32_t kFullLoad = 10;

  float WheelsSpeed = 10;
  std::vector<platform::Ref<platform::Transform>> LeftWheels;
  std::vector<platform::Ref<platform::Transform>> RightWheels;
  platform::NetworkVariable<float> RightWheelsSpeed{this, 0.0f, platform::NetworkVariableReadPermission::Everyone,
                                                    platform::NetworkVariableWritePermission::Owner};
  platform::NetworkVariable<float> LeftWheelsSpeed{this, 0.0f, platform::NetworkVariableReadPermission::Everyone,
                                                   platform::NetworkVariableWritePermission::Owner};
  platform::NetworkVariable<float> cameraRotation{this, 0.0f, platform::NetworkVariableReadPermission::Everyone,
                                                  platform::NetworkVariableWritePermission::Owner};
  platform::NetworkVariable<float> muzzleRotation{this, 0.0f, platform::NetworkVariableReadPermission::Everyone,
                                                  platform::NetworkVariableWritePermission::Owner};
  platform::NetworkVariable<float> acceleration{this, 0.0f, platform::NetworkVariableReadPermission::Everyone,
                                                platform::NetworkVariableWritePermission::Owner};
  platform::Ref<platform::MeshRenderer> TankTracks;
  platform::MaterialPtr LeftTracks;
  platform::MaterialPtr RightTracks;
  platform::Ref<platform::Transform> TankTower;
  platform::Ref<platform::Transform> TankMuzzle;
  platform::Ref<platform::Transform> TankMuzzleEnd;
  float TowerRotationSpeed = 1;
  float ShootForce = 1000;
  float ReloadDuration = 0;
  platform::NetworkVariable<std::int32_t> ammunition{this, kFullLoad};
  float ReloadDurationElapsed = 0;
  platform::TemplateRef Rocket;
  std::string TankShootSound;
  platform::Ref<platform::ParticleSystem> ShootEffect;
  platform::Ref<platform::AudioSource> TankTowerSound;
  platform::Ref<platform::Animator> TankMuzzleAnim;
  platform::Ref<Vehicle> vehicle;
  float TravelMultiplier = 0.01f;
  float distanceTraveledLeft = 0;
  float distanceTraveledRight = 0;

  Tank();

  // `current` kept within the arc from `min` to `max`, all in degrees.
  static float ClampAngle(float current, float min, float max);
  void Shoot();
  void Shoot_ServerRpc(platform::Vector3 position, platform::Vector3 direction);

  void Awake() override;
  void Update() override;

 private:
  void ShootReceived(platform::Vector3 position, platform::Vector3 direction, platform::ServerRpcParams params);
  void ShootSoundReceived();
  void TurnTurret(float dt);
  void Drive();
  void FollowPublishedPose();
  void TurnTracks(float dt);
};
