// Where the service keeps accounts, lobbies and allocations; behind an interface so that several
// service instances can later share one store.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "services/lobby/account.h"
#include "services/lobby/allocation.h"
#include "services/lobby/lobby.h"

namespace services::lobby {

class LobbyStore {
 public:
  virtual ~LobbyStore() = default;

  virtual void PutAccount(const Account& account) = 0;
  virtual std::optional<Account> FindAccountByToken(const std::string& token) const = 0;
  virtual void EraseAccount(const std::string& token) = 0;
  virtual std::size_t AccountCount() const = 0;
  virtual void ForEachAccount(const std::function<void(const Account&)>& visit) const = 0;

  // Inserts or replaces by id.
  virtual void PutLobby(const Lobby& lobby) = 0;
  virtual std::optional<Lobby> FindLobby(const std::string& id) const = 0;
  virtual std::optional<Lobby> FindLobbyByCode(const std::string& lobbyCode) const = 0;
  virtual void EraseLobby(const std::string& id) = 0;
  virtual void ForEachLobby(const std::function<void(const Lobby&)>& visit) const = 0;

  // Inserts or replaces by id.
  virtual void PutAllocation(const Allocation& allocation) = 0;
  virtual std::optional<Allocation> FindAllocation(const std::string& id) const = 0;
  virtual std::optional<Allocation> FindAllocationByJoinCode(const std::string& joinCode) const = 0;
  virtual void EraseAllocation(const std::string& id) = 0;
  virtual void ForEachAllocation(const std::function<void(const Allocation&)>& visit) const = 0;
};

}  // namespace services::lobby
