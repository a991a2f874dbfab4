// The session object of a running game, one on every peer: the host's replicated player list,
// approval of joining players, the join, leave and kick lines, kicks, and the single-player switch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/player_data.h"
#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_list.h"
#include "platform/net/network_manager.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class NetworkPlayer;

class Networking : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kSpawnClientItemCall = 3803076765u;
  static constexpr std::uint32_t kAddNewPlayerToClientsCall = 2693671247u;

  // The peer runs an offline single-player game: a host without clients.
  static inline platform::PeerLocal<bool> RunningSingleplayer{false};
  static inline platform::PeerLocal<platform::Ref<Networking>> instance;

  platform::NetworkList<PlayerData> PlayersN{this};
  std::vector<std::string> playerTest;

  Networking();

  static bool isHost();
  static std::uint64_t serverId() { return 0; }
  // Starts the single-player manager or the online one as host.
  static void StartServer();
  static void KickPlayer(std::uint64_t id);
  // The ids of every connected client (the host's own included) but `id`, for relays that skip their sender.
  static std::vector<std::uint64_t> ConnectedClientsExcept(const platform::NetworkManager& manager, std::uint64_t id);

  void StopNet();
  PlayerData GetPlayer(std::uint64_t id) const;
  std::optional<PlayerData> GetPlayer(std::string_view name) const;
  std::vector<PlayerData> GetPlayers() const;
  static NetworkPlayer* GetNetworkPlayer(std::uint64_t id);
  void UpdatePlayerData(const PlayerData& record);
  void RemovePlayer(std::uint64_t id);

  // Asks the host to spawn the spawn-menu item `id` at `pos`.
  void SpawnClientItem_ServerRpc(platform::Vector3 pos, std::int32_t id);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // The H key lists the players in the log (a debugging aid).
  void Update() override;

 private:
  void SpawnClientItemReceived(platform::Vector3 pos, std::int32_t id, platform::ServerRpcParams params);
  // Nothing sends it; receiving it does nothing.
  void AddNewPlayerToClientsReceived() {}
  void Approval(const platform::ConnectionApprovalRequest& request, platform::ConnectionApprovalResponse& response);
  void ClientConnected(std::uint64_t id);
  void ClientDisconnected(std::uint64_t id);
  void OnKicked();
  void Hook();
  void Unhook();
  static void CheckSiegeSurvivors();

  platform::Ref<platform::NetworkManager> hooked_;
  platform::Subscription connectedSubscription_ = 0;
  platform::Subscription disconnectedSubscription_ = 0;
};
