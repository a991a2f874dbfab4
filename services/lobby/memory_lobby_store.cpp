/*
 * Holds the records in hash maps keyed by token or id, with side maps that lead from a lobby code
 * or join code to an id. Storing a lobby or allocation first erases the old record along with its
 * code, which keeps the side maps in step. Lookups return copies, so a change counts only once it
 * is put back. Nothing here locks, so the caller must serialise access, as LobbyService does with
 * its mutex.
 */
#include "services/lobby/memory_lobby_store.h"

namespace services::lobby {
namespace {

// Uses find because operator[] would insert a missing key and does not work on a const map.
template <class Map>
std::optional<typename Map::mapped_type> Find(const Map& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

void MemoryLobbyStore::PutAccount(const Account& account) { accountsByToken_[account.token] = account; }

std::optional<Account> MemoryLobbyStore::FindAccountByToken(const std::string& token) const {
  return Find(accountsByToken_, token);
}

void MemoryLobbyStore::EraseAccount(const std::string& token) { accountsByToken_.erase(token); }

// The visitor must not add or erase accounts, as that can invalidate the iterator behind this
// loop.
void MemoryLobbyStore::ForEachAccount(const std::function<void(const Account&)>& visit) const {
  for (const auto& [token, account] : accountsByToken_) visit(account);
}

void MemoryLobbyStore::PutLobby(const Lobby& lobby) {
  // Without this, a lobby stored again under a different code would still be found by the old one.
  EraseLobby(lobby.id);
  lobbies_[lobby.id] = lobby;
  if (!lobby.lobbyCode.empty()) lobbyIdsByCode_[lobby.lobbyCode] = lobby.id;
}

std::optional<Lobby> MemoryLobbyStore::FindLobby(const std::string& id) const { return Find(lobbies_, id); }

std::optional<Lobby> MemoryLobbyStore::FindLobbyByCode(const std::string& lobbyCode) const {
  auto id = Find(lobbyIdsByCode_, lobbyCode);
  return id ? FindLobby(*id) : std::nullopt;
}

void MemoryLobbyStore::EraseLobby(const std::string& id) {
  auto it = lobbies_.find(id);
  if (it == lobbies_.end()) return;
  // The code is read from the stored record, so this must come before that record is erased.
  lobbyIdsByCode_.erase(it->second.lobbyCode);
  lobbies_.erase(it);
}

void MemoryLobbyStore::ForEachLobby(const std::function<void(const Lobby&)>& visit) const {
  for (const auto& [id, lobby] : lobbies_) visit(lobby);
}

void MemoryLobbyStore::PutAllocation(const Allocation& allocation) {
  EraseAllocation(allocation.id);
  allocations_[allocation.id] = allocation;
  // Allocations without a join code stay out of the index; otherwise they would overwrite one
  // another under the same empty key.
  if (!allocation.joinCode.empty()) allocationIdsByJoinCode_[allocation.joinCode] = allocation.id;
}

std::optional<Allocation> MemoryLobbyStore::FindAllocation(const std::string& id) const {
  return Find(allocations_, id);
}

std::optional<Allocation> MemoryLobbyStore::FindAllocationByJoinCode(const std::string& joinCode) const {
  auto id = Find(allocationIdsByJoinCode_, joinCode);
  return id ? FindAllocation(*id) : std::nullopt;
}

void MemoryLobbyStore::EraseAllocation(const std::string& id) {
  auto it = allocations_.find(id);
  if (it == allocations_.end()) return;
  allocationIdsByJoinCode_.erase(it->second.joinCode);
  allocations_.erase(it);
}

void MemoryLobbyStore::ForEachAllocation(const std::function<void(const Allocation&)>& visit) const {
  for (const auto& [id, allocation] : allocations_) visit(allocation);
}

}  // namespace services::lobby
