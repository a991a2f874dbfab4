// The local player's weapon rig, one per peer: the weapon table, the view model of the weapon in
// hands, and every frame the gates of firing, reloading and throwing read from the hands' animation,
// the 3 m look ray that offers items, crates and vehicles, the shot itself and its three remote calls.
// A client's server calls run on the host's copy of the rig, with the host's copy of the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combat/inventory_item.h"
#include "combat/weapon_data.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/base/event.h"
#include "platform/fx/particle_system.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/field_codec.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/physics/collider.h"
#include "platform/physics/raycast_hit.h"
#include "platform/time/routine.h"

class NetworkPlayer;

class WeaponController : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kSpawnProjectileCall = 539072985u;
  static constexpr std::uint32_t kShotSoundServerCall = 987395688u;
  static constexpr std::uint32_t kShotSoundClientCall = 268331410u;
  // Reach of the look ray, a melee strike, a pellet and any other shot.
  static constexpr float kLookReach = 3;
  static constexpr float kMeleeReach = 1.75f;
  static constexpr float kPelletReach = 7;
  static constexpr float kShotReach = 100;

  static inline platform::PeerLocal<platform::Ref<WeaponController>> instance;

  platform::Ref<platform::Animator> HandAnim;
  // The weapon table; a row's index is its weapon number on the wire.
  std::vector<WeaponData> weapons;
  platform::Ref<platform::ParticleSystem> MuzzleFlash;
  platform::Ref<platform::ParticleSystem> Tracer;
  platform::Ref<platform::ParticleSystem> Ejection;
  // The fire button is held.
  bool Shooting = false;
  // The running reload has been completed.
  bool reloaded = false;
  platform::Event<> onShot;
  platform::Event<> onReload;
  platform::Ref<platform::AudioSource> audioSource;
  platform::Ref<platform::AudioSource> flatAudioSource;
  // A press of the fire button not yet used by a single shot.
  bool shotSemi = false;
  platform::Ref<NetworkPlayer> nply;
  std::string HitMarkerSound;
  std::string HeadHitMarkerSound;
  // Seconds left before the next shot is allowed; stays just below 0 when idle.
  float elapsed = 0;
  // What the look ray hit this frame.
  platform::Ref<platform::Collider> LookingAt;

  WeaponController();

  // The row of the weapon in hands, or none.
  WeaponData* GetSelectedweaponData() const;
  // The first row of that name, or none.
  WeaponData* GetWeaponData(const std::string& s);
  // A row's weapon number, or -1.
  std::int32_t IndexOf(const WeaponData* row) const;
  // A ray of `distance` from the main camera along its view, past the local player's own layer and
  // through triggers; a miss has no collider and ends at the ray's far point.
  platform::RaycastHit GetCameraHit(float distance) const;
  // The weapon in hands has ammunition, the button is held and the hands are ready.
  bool CanShoot() const;

  void OnShootButtonDown();
  void OnShootButtonUp() { Shooting = false; }
  void Reload();
  void ThrowButtonPressed();
  void PickupButtonPressed();
  void UpdateViewmodel(const std::string& weapon);
  void PlayReloadSound();
  void PlayTimedReloadSound();
  void PlayShellSound();
  void ADS() {}

  // One shot of the weapon in hands.
  void OnHit();
  void DoDamageToDamagable(const platform::RaycastHit& rhit, const WeaponData& wep);
  void PlayHitMarkerSound(const std::string& tag);
  // Host only: a copy of `projectile` at `point` facing `forward`, owned by `ignorePlayer`.
  void SpawnProjectile(const platform::TemplateRef& projectile, platform::Vector3 point, platform::Vector3 forward,
                       std::uint64_t ignorePlayer);
  void SpawnProjectile_ServerRpc(std::int32_t weaponId, platform::Vector3 point, platform::Vector3 forward);
  void PlayWeaponShotSoundNetworked_ServerRpc(std::int32_t weaponDataId, platform::Vector3 position, float pitch);
  void PlayWeaponShotSoundNetworked_ClientRpc(std::int32_t weaponDataId, platform::Vector3 position, float pitch,
                                              const platform::RpcTargets& targets);
  void PlayShootSound(const WeaponData& wd, float pitch, platform::Vector3 position);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  InventoryItem* Held() const;
  bool InTakeState() const;
  bool FireGateOpen(const WeaponData& sel, const InventoryItem& held) const;
  void Shoot(const WeaponData& sel);
  void CompleteReload();
  void OnReloaded();
  void LookAround();
  void PlayRigSound(const std::string& clip);
  platform::Routine BuildAtFrameEnd();
  platform::Routine ThrowLater(WeaponData* row);
  void PelletShot(const WeaponData& wep);
  void RayShot(const WeaponData& wep);

  void SpawnProjectileReceived(std::int32_t weaponId, platform::Vector3 point, platform::Vector3 forward,
                               platform::ServerRpcParams params);
  void ShotSoundServerReceived(std::int32_t weaponDataId, platform::Vector3 position, float pitch,
                               platform::ServerRpcParams params);
  void ShotSoundClientReceived(std::int32_t weaponDataId, platform::Vector3 position, float pitch);
};
