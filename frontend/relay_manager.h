// The game's one client of the online services: initialises them, signs the player in
// anonymously, creates a lobby with a relay allocation for a host, joins a lobby by id or code and
// its relay for a client, keeps the host's lobby alive, and leaves or deletes it. Before a host or
// client starts it points the online network manager's transport at the relay and creates the
// session object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/event.h"
#include "platform/net/relay_transport.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/online/lobby_records.h"
#include "platform/online/service_result.h"
#include "platform/time/async_op.h"

// One relay allocation.
struct RelayData {
  std::string JoinCode;  // the host's only
  std::string IpAdress;
  std::uint16_t port = 0;
  std::string AllocationID;
  std::vector<std::uint8_t> AllocationIDBytes;
  std::vector<std::uint8_t> HostConnectionData;  // a client's only
  std::vector<std::uint8_t> ConnectionData;
  std::vector<std::uint8_t> Key;

  static RelayData FromAllocation(const platform::RelayAllocation& allocation);
  // What the relay transport is given; the relay has no secure mode.
  platform::RelayServerData ServerData() const;
};

class RelayManager : public platform::Behaviour {
 public:
  static constexpr int kMaxPlayers = 8;
  static constexpr float kHeartbeatSeconds = 15;

  static inline platform::PeerLocal<platform::Ref<RelayManager>> instance;
  std::string environment = "production";
  std::int32_t maxConnections = 10;
  RelayData relayHostData;
  RelayData relayJoinData;
  static inline platform::PeerLocal<std::string> LobbyId;
  static inline platform::PeerLocal<bool> IsLobbyOwner{false};
  // A lobby is current: the heartbeat and the lobby room's poll run only while it is set.
  static inline platform::PeerLocal<bool> InLobby{false};
  platform::LobbyPlayerRecord lobbyPlayer;
  platform::LobbyRecord LobbyIn;

  RelayManager();

  // The connection payload a peer sends when it starts: the nickname as UTF-16LE bytes.
  static std::vector<std::uint8_t> NicknamePayload();

  // True once the lobby exists and the online transport is set for hosting; the caller starts
  // the host.
  platform::AsyncOp<bool> CreateLobby(std::string lobbyname, std::string Owner, std::string map, std::string gamemode,
                                      bool privateLobby);
  // By lobby id, or by lobby code exactly as typed; true once the client was started. Setting
  // `*cancel` gives the join up: at its next step it leaves the lobby it reached and ends false,
  // touching neither the statics, the transport nor the session.
  platform::AsyncOp<bool> JoinLobby(std::string id, bool byCode, std::shared_ptr<const bool> cancel = nullptr);
  platform::Routine HeartbeatLobbyRoutine(std::string lobbyId, float waitTimeSeconds);
  void StopLobby();
  void LeaveLobby();
  platform::Routine SingInAnonymouslyAsync();
  void SetupEvents();
  // A developer's start: a client of the online manager's own transport, without lobby or relay.
  void EditorMultiplayerStart();

  void Awake() override;
  void Start() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  platform::Routine Initialize();
  platform::Routine CreateLobbyRoutine(platform::AsyncOp<bool> done, std::string lobbyname, std::string Owner,
                                       std::string map, std::string gamemode, bool privateLobby);
  platform::Routine JoinLobbyRoutine(platform::AsyncOp<bool> done, std::string id, bool byCode,
                                     std::shared_ptr<const bool> cancel);
  // A join given up: the lobby it reached, if any, loses the player again.
  void AbandonJoin(const platform::AsyncOp<bool>& done, const std::string& joinedLobbyId);
  platform::LobbyPlayerRecord BuildPlayer();
  // Points the online network manager at the relay and creates the session object.
  bool PrepareSession(const RelayData& relay, std::string& error);
  void Fail(const platform::AsyncOp<bool>& done, const std::string& line);

  platform::Subscription signedIn_ = 0;
  platform::Subscription signInFailed_ = 0;
  platform::Subscription signedOut_ = 0;
};
