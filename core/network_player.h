// The networked avatar of one connected player. So far: the list of avatars, the alive flag the
// session needs, and what the owner's local player reports (movement, pitch, footsteps, flashlight).
#pragma once

#include <cstdint>
#include <vector>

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

  // Every avatar on this peer, in creation order.
  static inline platform::PeerLocal<std::vector<platform::Ref<NetworkPlayer>>> players;
  static inline platform::PeerLocal<platform::Ref<NetworkPlayer>> ClientPlayer;

  // The owner's movement as last reported, in the player's own frame (x strafe, z forward).
  platform::NetworkVariable<platform::Vector3> Velocity{this, platform::Vector3(0)};
  // The owner's camera pitch in degrees, 0..360.
  platform::NetworkVariable<float> SpineRotation{this, 0.0f};
  bool Alive = true;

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

  void Awake() override;
  void OnDestroy() override;

 private:
  void WriteVelocityReceived(platform::Vector3 velocity) { Velocity.SetValue(velocity); }
  void WriteSpineRotationReceived(float pitch) { SpineRotation.SetValue(pitch); }
  // The host tells every peer about footsteps and flashlights once the avatar shows them.
  void PlayFootStepReceived() {}
  void FlaslightReceived(bool) {}
};
