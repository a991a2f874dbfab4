// The store the service runs on by default: everything in this process's memory.
#pragma once

#include <unordered_map>

#include "services/lobby/lobby_store.h"

namespace services::lobby {

// Records are held by value in three maps, and two more index them by code. Visits follow hash
// order, which is unspecified and can change as records are added, so callers that need an order
// must sort.
class MemoryLobbyStore final : public LobbyStore {
 public:
  void PutAccount(const Account& account) override;
  std::optional<Account> FindAccountByToken(const std::string& token) const override;
  void EraseAccount(const std::string& token) override;
  std::size_t AccountCount() const override { return accountsByToken_.size(); }
  void ForEachAccount(const std::function<void(const Account&)>& visit) const override;

  void PutLobby(const Lobby& lobby) override;
  std::optional<Lobby> FindLobby(const std::string& id) const override;
  std::optional<Lobby> FindLobbyByCode(const std::string& lobbyCode) const override;
  void EraseLobby(const std::string& id) override;
  void ForEachLobby(const std::function<void(const Lobby&)>& visit) const override;

  void PutAllocation(const Allocation& allocation) override;
  std::optional<Allocation> FindAllocation(const std::string& id) const override;
  std::optional<Allocation> FindAllocationByJoinCode(const std::string& joinCode) const override;
  void EraseAllocation(const std::string& id) override;
  void ForEachAllocation(const std::function<void(const Allocation&)>& visit) const override;

 private:
  // Keyed by bearer token rather than player id, since the token is all that Authenticate has to
  // look up.
  std::unordered_map<std::string, Account> accountsByToken_;
  std::unordered_map<std::string, Lobby> lobbies_;
  // Leads from a lobby code to a key of lobbies_. Holding the id instead of a second copy leaves
  // one record to update.
  std::unordered_map<std::string, std::string> lobbyIdsByCode_;
  std::unordered_map<std::string, Allocation> allocations_;
  // Leads from a join code to a key of allocations_, with entries only for allocations that have
  // been given a code.
  std::unordered_map<std::string, std::string> allocationIdsByJoinCode_;
};

}  // namespace services::lobby
