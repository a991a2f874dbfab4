// The networked avatar of one connected player. So far: the list of avatars, the alive flag the
// session needs, and what the owner's local player reports (movement, pitch, footsteps, flashlight).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/network_string.h"
#include "core/player_data.h"
#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_variable.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class NetworkPlayer : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kWriteVelocityCall = 3076568037u;
  static constexpr std::uint32_t kWriteSpineRotationCall = 4017789415u;
  static constexpr std::uint32_t kPlayFootStepCall = 2949950116u;
  static constexpr std::uint32_t kFlaslightCall = 1911978488u;
  static constexpr std::uint32_t kSetHoldingWeaponCall = 3933505471u;
  static constexpr std::uint32_t kMakeVisibleForAiCall = 1486912570u;
  static constexpr std::uint32_t kOnShootServerCall = 2648483278u;
  static constexpr std::uint32_t kOnShootClientCall = 462496856u;

  // Every avatar on this peer, in creation order.
  static inline platform::PeerLocal<std::vector<platform::Ref<NetworkPlayer>>> players;
  static inline platform::PeerLocal<platform::Ref<NetworkPlayer>> ClientPlayer;

  // The owner's movement as last reported, in the player's own frame (x strafe, z forward).
  platform::NetworkVariable<platform::Vector3> Velocity{this, platform::Vector3(0)};
  // The owner's camera pitch in degrees, 0..360.
  platform::NetworkVariable<float> SpineRotation{this, 0.0f};
  // The name of the weapon in the player's hands; the host writes it.
  platform::NetworkVariable<NetworkString> holdingWeapon{this, NetworkString()};
  bool Alive = true;
  // Seconds left during which the AI sees this player clearly.
  float VisibleForAiTimer = 0;

  NetworkPlayer();

  bool IsAlive() const { return Alive; }
  // The owner's record in the session's player list; the all-zero record when there is none.
  PlayerData GetData() const;
  // Marks not alive every avatar whose player has this client id.
  static void PlayerDisconnected(std::uint64_t id);

  // Owner only.
  void WriteVelocity_ServerRpc(platform::Vector3 velocity);
  void WriteSpineRotation_ServerRpc(float pitch);
  void PlayFootStep_ServerRpc();
  void Flaslight_ServerRpc(bool state);
  void SetHoldingWeapon_ServerRpc(const std::string& weapon);
  void MakeVisibleForAi_ServerRpc(float seconds);
  // A shot of the owner: the host tells every other client.
  void OnShoot_ServerRpc();
  // Host only: the shot's effects on the listed clients.
  void OnShoot_ClientRpc(const platform::RpcTargets& targets);
  // Shows the held weapon; the avatar's model comes with the avatar itself.
  void WeaponChanged(const NetworkString& previous, const NetworkString& current);

  void Awake() override;
  void OnDestroy() override;

 private:
  void WriteVelocityReceived(platform::Vector3 velocity) { Velocity.SetValue(velocity); }
  void WriteSpineRotationReceived(float pitch) { SpineRotation.SetValue(pitch); }
  // The host tells every peer about footsteps and flashlights once the avatar shows them.
  void PlayFootStepReceived() {}
  void FlaslightReceived(bool) {}
  void SetHoldingWeaponReceived(std::optional<std::string> weapon);
  void MakeVisibleForAiReceived(float seconds) { VisibleForAiTimer = seconds; }
  void OnShootServerReceived(platform::ServerRpcParams params);
  // The shot effects are the avatar's own.
  void OnShootClientReceived() {}
};
