// The flamethrower's first-person model: on each shot it plays the flames here and on the others'
// copies of the avatar, and one shot in five that hits something within 5 m asks for a fire. While
// the weapon can fire its roar fades in, and after release it fades out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/fx/particle_system.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/ref.h"

class Flamethrower : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kSpawnFireCall = 525145297u;
  // How far a shot sets things alight, and one shot in this many does.
  static constexpr float kFireReach = 5;
  static constexpr int kFireChance = 5;
  // Quieter than this counts as silent.
  static constexpr float kSilentVolume = 0.001f;

  platform::Ref<platform::ParticleSystem> Fire;
  platform::Ref<platform::AudioSource> auSou;
  std::string fadein;
  float soundLerp = 0.1f;
  bool started = false;

  Flamethrower();

  void OnShoot();
  void SpawnFire_ServerRpc(platform::Vector3 point);

  void Awake() override;
  void Update() override;

 private:
  void SpawnFireReceived(platform::Vector3 point, platform::ServerRpcParams params);
  void FadeSound();
};
