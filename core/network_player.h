// The networked avatar of one connected player. Only the list of avatars and the alive flag the
// session needs exist so far.
#pragma once

#include <cstdint>
#include <vector>

#include "core/player_data.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class NetworkPlayer : public platform::NetworkBehaviour {
 public:
  // Every avatar on this peer, in creation order.
  static inline platform::PeerLocal<std::vector<platform::Ref<NetworkPlayer>>> players;
  static inline platform::PeerLocal<platform::Ref<NetworkPlayer>> ClientPlayer;

  bool Alive = true;

  bool IsAlive() const { return Alive; }
  // The owner's record in the session's player list; the all-zero record when there is none.
  PlayerData GetData() const;
  // Marks not alive every avatar whose player has this client id.
  static void PlayerDisconnected(std::uint64_t id);

  void Awake() override;
  void OnDestroy() override;
};
