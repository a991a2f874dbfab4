// The networked avatar of one connected player, present on every peer. On its owner's device it
// follows the local player and stays out of his view and rays; elsewhere it is the body that walks,
// pitches its spine, holds the selected weapon, shows a nameplate, flashes shots, shines a flashlight
// and plays footsteps. It carries the player's death and respawn to every peer and the host's orders
// to the owner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combat/damage_data.h"
#include "core/network_string.h"
#include "core/player_data.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/fx/particle_system.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_variable.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/physics/collider.h"
#include "platform/time/routine.h"
#include "platform/ui/text.h"

// One third-person weapon model the body can hold.
struct NetPlayerWeapon {
  // A name of the weapon table.
  std::string WeaponName;
  platform::Ref<platform::GameObject> WeaponInHands;
  // The animator's "HoldingType" while this weapon is held.
  std::int32_t HoldTypeAnimId = 0;
  // Shots of this weapon show the muzzle flash and the tracer.
  bool MuzzleFlash = true;
};

class NetworkPlayer : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kWriteVelocityCall = 3076568037u;
  static constexpr std::uint32_t kWriteSpineRotationCall = 4017789415u;
  static constexpr std::uint32_t kSetHoldingWeaponCall = 3933505471u;
  static constexpr std::uint32_t kMakeVisibleForAiCall = 1486912570u;
  static constexpr std::uint32_t kOnShootServerCall = 2648483278u;
  static constexpr std::uint32_t kOnShootClientCall = 462496856u;
  static constexpr std::uint32_t kFlamesServerCall = 3531309118u;
  static constexpr std::uint32_t kFlamesClientCall = 3606758956u;
  static constexpr std::uint32_t kFlaslightCall = 1911978488u;
  static constexpr std::uint32_t kFlaslightClientCall = 2512469685u;
  static constexpr std::uint32_t kPlayFootStepCall = 2949950116u;
  static constexpr std::uint32_t kPlayFootStepClientCall = 1625171489u;
  static constexpr std::uint32_t kEnteredVehicleCall = 3693012427u;
  static constexpr std::uint32_t kLeftVehicleCall = 2022609639u;
  static constexpr std::uint32_t kDamagedOnServerCall = 835850677u;
  static constexpr std::uint32_t kDamageEffectsCall = 987823608u;
  static constexpr std::uint32_t kPlayerDiedServerCall = 1142634347u;
  static constexpr std::uint32_t kPlayerDiedClientCall = 3613082351u;
  static constexpr std::uint32_t kPlayerRespawnedServerCall = 1628327431u;
  static constexpr std::uint32_t kPlayerRespawnedClientCall = 937347582u;
  static constexpr std::uint32_t kKillCall = 4191838301u;
  static constexpr std::uint32_t kKillRewardCall = 3472232663u;
  static constexpr std::uint32_t kForceTeleportCall = 2313591760u;
  static constexpr std::uint32_t kRessurectCall = 1300464791u;
  // The local player's layer, which his own rays and camera leave out.
  static constexpr int kLocalPlayerLayer = 17;

  // Every avatar on this peer, in creation order.
  static inline platform::PeerLocal<std::vector<platform::Ref<NetworkPlayer>>> players;
  // This peer's own avatar; it reads none once that avatar is gone.
  static inline platform::PeerLocal<platform::Ref<NetworkPlayer>> ClientPlayer;

  // The name of the weapon in the player's hands; the host writes it.
  platform::NetworkVariable<NetworkString> holdingWeapon{this, NetworkString()};
  // The owner's movement as last reported, in the player's own frame (x strafe, z forward).
  platform::NetworkVariable<platform::Vector3> Velocity{this, platform::Vector3(0)};
  // The owner's camera pitch in degrees, 0..360.
  platform::NetworkVariable<float> SpineRotation{this, 0.0f};
  std::vector<NetPlayerWeapon> weapons;
  platform::Ref<platform::Animator> Anim;
  platform::Ref<platform::Transform> spine;
  // Degrees added to the pitch on the spine.
  float RotationOffset = 0;
  platform::Ref<platform::ParticleSystem> Flames;
  platform::Ref<platform::ParticleSystem> MuzzleFlash;
  platform::Ref<platform::ParticleSystem> Tracer;
  platform::Ref<platform::ParticleSystem> Blood;
  platform::Ref<platform::Transform> NicknamePlate;
  // The entry of weapons that matches holdingWeapon; -1 before any matched.
  int selectedWeapon = -1;
  platform::Ref<platform::AudioSource> auSource;
  std::string DamageSound;
  bool Alive = true;
  // The player takes no damage.
  bool God = false;
  // Seconds left during which the AI sees this player clearly.
  float VisibleForAiTimer = 0;
  platform::Ref<platform::GameObject> flashlight;
  platform::Ref<platform::Animator> localAnim;
  // Game time when this peer last saw the player respawn.
  float WhenRespawned = 0;
  // Smoothed speed fed to the walk animation.
  float accel = 0;
  float accelLerp = 0.05f;
  float speedModifier = 0.4f;
  platform::Ref<platform::Text> nickText;
  std::int32_t previousFootStep = 0;

  NetworkPlayer();

  bool IsAlive() const { return Alive; }
  bool ClearlyVisibleForAi() const { return VisibleForAiTimer > 0; }
  const NetPlayerWeapon* SelectedWeapon() const;
  // The owner's record in the session's player list; the all-zero record when there is none.
  PlayerData GetData() const;
  // Marks not alive every avatar whose player has this client id.
  static void PlayerDisconnected(std::uint64_t id);
  static std::int32_t CycleInt(std::int32_t value, std::int32_t max) { return value >= max ? value - max : value; }
  // The ground within 10 m below is tagged "Grass", or is a structure of a grass material.
  bool StandingOnGrass() const;
  // The collider is tagged "Grass", or is a structure of a grass material.
  static bool GroundIsGrass(const platform::Collider& collider);
  void HidePlayerModel();
  void ShowPlayerModel();
  // Shows the held weapon's model (not on the owner) and its hold pose.
  void WeaponChanged(const NetworkString& previous, const NetworkString& current);
  // The handler of the avatar's own damage.
  void Damaged(DamageData data);
  // Leaves a dead body and the dropped weapon where the avatar stands.
  void CreateRagdoll();

  // Owner only.
  void WriteVelocity_ServerRpc(platform::Vector3 velocity);
  void WriteSpineRotation_ServerRpc(float pitch);
  void SetHoldingWeapon_ServerRpc(const std::string& weapon);
  void MakeVisibleForAi_ServerRpc(float seconds);
  // A shot of the owner: the host tells every other client.
  void OnShoot_ServerRpc();
  void FlamethrowerFlames_ServerRpc();
  void Flaslight_ServerRpc(bool state);
  void PlayFootStep_ServerRpc();
  void PlayerDied_ServerRpc(bool silent);
  void PlayerRespawned_ServerRpc();

  // Host only.
  void OnShoot_ClientRpc(const platform::RpcTargets& targets);
  void PlayerEnteredVehicle_ClientRpc();
  void PlayerLeftVehicle_ClientRpc();
  void Kill_ClientRpc();
  void KillReward_ClientRpc();
  // To the avatar's owner alone.
  void DamagedOnServer_ClientRpc(float force, const std::optional<std::string>& colliderTag);
  void ForcePlayerTeleport_ClientRpc(platform::Vector3 position);
  void RessurectPlayer_ClientRpc(platform::Vector3 position);

  void Awake() override;
  void OnNetworkSpawn() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void WriteVelocityReceived(platform::Vector3 velocity);
  void WriteSpineRotationReceived(float pitch);
  void SetHoldingWeaponReceived(std::optional<std::string> weapon);
  void MakeVisibleForAiReceived(float seconds);
  void OnShootServerReceived(platform::ServerRpcParams params);
  void OnShootClientReceived();
  void FlamesServerReceived();
  void FlamesClientReceived();
  void FlaslightReceived(bool state);
  void FlaslightClientReceived(bool state);
  void PlayFootStepReceived();
  void PlayFootStepClientReceived();
  void EnteredVehicleReceived() { HidePlayerModel(); }
  void LeftVehicleReceived() { ShowPlayerModel(); }
  void DamagedOnServerReceived(float force, std::optional<std::string> colliderTag);
  void DamageEffectsReceived();
  void PlayerDiedServerReceived(bool silent);
  void PlayerDiedClientReceived(bool silent);
  void PlayerRespawnedServerReceived();
  void PlayerRespawnedClientReceived();
  void KillReceived();
  void KillRewardReceived();
  void ForceTeleportReceived(platform::Vector3 position);
  void RessurectReceived(platform::Vector3 position);

  // The avatar is this peer's own one and the local player exists.
  bool OwnAvatarWithPlayer() const;
  // The chat line of a death, in the host's language.
  std::string KillLine(const NetworkPlayer* killer) const;
  void HideFromOwner();
  // After 2 s the nameplate shows the owner's name.
  platform::Routine SetNickname();
  void FaceCamera();
  void SpinePitch();

  platform::Ref<platform::Collider> collider_;
  platform::Subscription damageSubscription_ = 0;
  platform::Subscription weaponSubscription_ = 0;
  platform::Subscription spineSubscription_ = 0;
};
