// The lobby and relay-allocation rules: who may do what to which lobby, and when things expire.
// Safe to call from several threads: each operation holds the service's lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "services/lobby/clock.h"
#include "services/lobby/lobby_limits.h"
#include "services/lobby/lobby_requests.h"
#include "services/lobby/lobby_store.h"
#include "services/lobby/service_error.h"

namespace services::lobby {

struct RelayEndpoint {
  std::string address;
  int port = 0;
};

struct JoinedAllocation {
  Allocation allocation;
  Bytes hostConnectionData;
};

// What the relay needs to know of a peer whose bind was accepted.
struct RelayBinding {
  std::string allocationId;
  std::string hostAllocationId;  // empty for a host
};

class LobbyService {
 public:
  LobbyService(LobbyStore& store, const Clock& clock, LobbyLimits limits, std::vector<std::string> environments);

  const LobbyLimits& Limits() const { return limits_; }
  void SetRelayEndpoint(RelayEndpoint endpoint);
  RelayEndpoint Relay() const;

  Result<Done> CheckEnvironment(const std::string& name) const;
  // 503 once as many players are signed in as the limits allow.
  Result<Account> SignIn();
  // The player id of a bearer token; a token idle for the account time-out is forgotten.
  Result<std::string> Authenticate(const std::string& token);

  // `address` is where the caller asks from: what it creates counts against that address too.
  Result<Allocation> CreateAllocation(const std::string& playerId, const std::string& address, int maxConnections);
  Result<std::string> JoinCode(const std::string& playerId, const std::string& allocationId);
  Result<JoinedAllocation> JoinAllocation(const std::string& playerId, const std::string& address,
                                          const std::string& joinCode);

  Result<Lobby> CreateLobby(const std::string& playerId, const std::string& address, const CreateLobbyRequest& request);
  Result<Lobby> JoinById(const std::string& playerId, const std::string& lobbyId, const PlayerRecord& player);
  Result<Lobby> JoinByCode(const std::string& playerId, const std::string& lobbyCode, const PlayerRecord& player);
  // Anyone signed in may read a lobby; what it shows depends on membership (lobby_json.h).
  Result<Lobby> Get(const std::string& lobbyId);
  Result<Lobby> Update(const std::string& playerId, const std::string& lobbyId, const LobbyUpdate& update);
  Result<Lobby> UpdatePlayer(const std::string& playerId, const std::string& lobbyId, const std::string& targetId,
                             const DataPatch& patch);
  Result<Done> Heartbeat(const std::string& playerId, const std::string& lobbyId);
  Result<Done> RemovePlayer(const std::string& playerId, const std::string& lobbyId, const std::string& targetId);
  Result<Done> Delete(const std::string& playerId, const std::string& lobbyId);
  std::vector<Lobby> Query(const LobbyQuery& query);

  // A relay peer's bind: the allocation must exist, be unbound, match the key, and a client's must
  // name its own host's connection data, with the host bound. A refusal leaves the allocation as it was.
  Result<RelayBinding> BindRelayPeer(const Bytes& allocationIdBytes, const Bytes& key,
                                     const Bytes& hostConnectionData);
  void ReleaseAllocation(const std::string& allocationId);
  // Deletes lobbies without a recent heartbeat, allocations never bound in time and idle accounts.
  void ExpireStale();

 private:
  void ExpireStaleLocked();
  Result<Lobby> FindLobbyLocked(const std::string& lobbyId) const;
  Result<Lobby> JoinLocked(const std::string& playerId, Lobby lobby, const PlayerRecord& player);
  Result<Done> CheckLobbyCountLocked(const std::string& playerId) const;
  Result<Done> CheckHostedCountLocked(const std::string& address) const;
  Result<Done> CheckAllocationCountLocked(const std::string& playerId, const std::string& address) const;
  Allocation NewAllocationLocked(const std::string& playerId, const std::string& address, int maxConnections) const;
  std::string UniqueCodeLocked(bool forLobby) const;
  int ClientsOfLocked(const std::string& hostAllocationId) const;

  LobbyStore& store_;
  const Clock& clock_;
  LobbyLimits limits_;
  std::vector<std::string> environments_;
  RelayEndpoint relay_;
  std::uint64_t nextSequence_ = 1;
  mutable std::mutex mutex_;
};

}  // namespace services::lobby
