/*
 * Applies the lobby and relay-allocation rules to the records in a LobbyStore. Operations that
 * touch the store hold mutex_ for their whole run, and most of them drop stale records, fetch a
 * copy, check it, change the copy and put it back, so a refusal on the way leaves the stored
 * record alone. Helpers whose names end in Locked expect the caller to hold mutex_ and must not
 * take it, since it is not recursive. Relay set-up has an order: the host creates an allocation,
 * asks for its join code and binds, and a client that joined by that code can bind only after the
 * host has.
 */
#include "services/lobby/lobby_service.h"

#include <algorithm>
#include <cctype>

#include "services/lobby/random_ids.h"
#include "services/lobby/service_log.h"

namespace services::lobby {
namespace {

// The starting length; UniqueCodeLocked returns longer codes after repeated collisions.
constexpr std::size_t kCodeLength = 6;
// A lobby remembers this many kicked players; the oldest are forgotten first.
constexpr std::size_t kMaxKickedPerLobby = 256;

// Works one byte at a time, so in the default locale it folds ASCII letters and leaves multi-byte
// UTF-8 letters as they are.
std::string Lower(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Compares every byte so that the time taken does not tell how much of a guessed key was right.
bool SameKey(const Bytes& a, const Bytes& b) {
  // Besides deciding the result, this keeps b[i] in range in the loop below. It gives away only
  // that the lengths differ.
  if (a.size() != b.size()) return false;
  std::uint8_t difference = 0;
  // A differing bit stays set once found: 0x41 ^ 0x40 leaves 0x01, and later equal bytes OR in
  // zero.
  for (std::size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

// An entry with a value sets or replaces its key, one without a value removes it, and removing an
// absent key does nothing. The patch applies as a whole or not at all.
Result<Done> ApplyPatch(DataMap& data, const DataPatch& patch, std::size_t maxEntries) {
  // The work is done on a copy, so a patch that turns out too large leaves the caller's map
  // unchanged.
  DataMap result = data;
  for (const auto& [key, entry] : patch) {
    if (entry) {
      result[key] = *entry;
    } else {
      result.erase(key);
    }
  }
  // Only the final size counts, so a full map can still swap keys: with a limit of 20 and 20
  // entries, removing one and adding one gives 20 and passes.
  if (result.size() > maxEntries) {
    return ServiceError::BadRequest("data would have more than " + std::to_string(maxEntries) + " entries");
  }
  data = std::move(result);
  return Done{};
}

// An empty id in the record is accepted. Callers store playerId as the member's id, not the id
// from the record.
Result<Done> CheckPlayerId(const PlayerRecord& player, const std::string& playerId) {
  if (!player.id.empty() && player.id != playerId) {
    return ServiceError::Forbidden("the player record's id is not the signed-in player's");
  }
  return Done{};
}

// nameLower must be lower-cased already; Query does that once rather than for each lobby. An empty
// one matches every name.
bool MatchesQuery(const Lobby& lobby, const LobbyQuery& query, const std::string& nameLower) {
  if (lobby.isPrivate) return false;
  if (lobby.isLocked && !query.includeLocked) return false;
  // Full means equal to the maximum: 4 players of 4 is filtered out, 3 of 4 stays. JoinLocked
  // draws the line at the same place.
  if (query.onlyAvailable && static_cast<int>(lobby.players.size()) >= lobby.maxPlayers) return false;
  return nameLower.empty() || Lower(lobby.name).find(nameLower) != std::string::npos;
}

// The service gives each lobby it creates its own sequence number, so sorting by it does not
// depend on the order in which the store visits lobbies.
void SortLobbies(std::vector<Lobby>& lobbies, LobbyOrder order) {
  std::sort(lobbies.begin(), lobbies.end(), [order](const Lobby& a, const Lobby& b) {
    switch (order) {
      case LobbyOrder::Oldest: return a.sequence < b.sequence;
      // Equal names fall back to newest first. Names compare by byte value, so "Zed" comes before
      // "alpha".
      case LobbyOrder::Name: return a.name != b.name ? a.name < b.name : a.sequence > b.sequence;
      case LobbyOrder::Newest: break;
    }
    return a.sequence > b.sequence;
  });
}

}  // namespace

// The store and the clock are held by reference and must outlive the service; the limits and
// environment names are the service's own copies.
LobbyService::LobbyService(LobbyStore& store, const Clock& clock, LobbyLimits limits,
                           std::vector<std::string> environments)
    : store_(store), clock_(clock), limits_(limits), environments_(std::move(environments)) {}

void LobbyService::SetRelayEndpoint(RelayEndpoint endpoint) {
  std::lock_guard lock(mutex_);
  relay_ = std::move(endpoint);
}

// Returns a copy made under the lock, so the caller can go on using it while another thread sets a
// new endpoint.
RelayEndpoint LobbyService::Relay() const {
  std::lock_guard lock(mutex_);
  return relay_;
}

// Read without the lock, which holds only as long as environments_ is not changed after
// construction. Names must match exactly, including case.
Result<Done> LobbyService::CheckEnvironment(const std::string& name) const {
  if (std::find(environments_.begin(), environments_.end(), name) == environments_.end()) {
    return ServiceError::NotFound("unknown environment \"" + name + "\"");
  }
  return Done{};
}

// Counting and inserting under one lock keeps two simultaneous sign-ins from both taking the last
// place. Idle accounts still fill places until ExpireStale or Authenticate erases them.
Result<Account> LobbyService::SignIn() {
  std::lock_guard lock(mutex_);
  if (store_.AccountCount() >= limits_.maxAccounts) {
    ServiceLog::Limited(platform::LogLevel::Warning, "accounts full", "Sign-in refused: the account limit is reached");
    return ServiceError::Unavailable("too many players are signed in; try again later");
  }
  // The player id is cut from a token of its own, 24 of its 64 hex digits, so the id, which is
  // logged below, reveals nothing of the bearer token.
  Account account{RandomToken().substr(0, 24), RandomToken(), clock_.Now()};
  store_.PutAccount(account);
  ServiceLog::Info("Player " + account.playerId + " signed in");
  return account;
}

Result<std::string> LobbyService::Authenticate(const std::string& token) {
  std::lock_guard lock(mutex_);
  auto account = store_.FindAccountByToken(token);
  if (!account) return ServiceError::Unauthorized("unknown token; sign in first");
  Millis now = clock_.Now();
  // The limit is inclusive: with a time-out of 100, a token last used 99 ago is accepted and one
  // used 100 ago is refused.
  if (now - account->lastSeen >= limits_.accountIdleTimeout) {
    store_.EraseAccount(token);
    return ServiceError::Unauthorized("unknown token; sign in first");
  }
  // Each accepted use restarts the idle period. The account is a copy, so the new time takes
  // effect only through PutAccount.
  account->lastSeen = now;
  store_.PutAccount(*account);
  return account->playerId;
}

Result<Allocation> LobbyService::CreateAllocation(const std::string& playerId, const std::string& address,
                                                  int maxConnections) {
  std::lock_guard lock(mutex_);
  // Expiring first keeps allocations that were never bound in time from counting against the
  // caller's limits.
  ExpireStaleLocked();
  if (auto check = CheckAllocationCountLocked(playerId, address); !check.Ok()) return check.Error();
  Allocation allocation = NewAllocationLocked(playerId, address, maxConnections);
  store_.PutAllocation(allocation);
  return allocation;
}

// The code is made at the first request and stored, so later calls return the same one and hosts
// that never ask use up no code.
Result<std::string> LobbyService::JoinCode(const std::string& playerId, const std::string& allocationId) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  auto allocation = store_.FindAllocation(allocationId);
  if (!allocation) return ServiceError::NotFound("allocation " + allocationId + " not found");
  if (allocation->ownerId != playerId) {
    return ServiceError::Forbidden("only the allocation's creator may get its join code");
  }
  if (!allocation->IsHost()) return ServiceError::BadRequest("a joined allocation has no join code");
  if (allocation->joinCode.empty()) {
    allocation->joinCode = UniqueCodeLocked(false);
    store_.PutAllocation(*allocation);
  }
  return allocation->joinCode;
}

Result<JoinedAllocation> LobbyService::JoinAllocation(const std::string& playerId, const std::string& address,
                                                     const std::string& joinCode) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  auto host = store_.FindAllocationByJoinCode(joinCode);
  if (!host) return ServiceError::NotFound("no allocation has join code \"" + joinCode + "\"");
  if (host->ownerId == playerId) return ServiceError::Forbidden("a host cannot join its own allocation");
  // Clients that joined but have not bound yet count too, so each holds its place until it is
  // released or expires. With maxConnections 3, the third client gets in and the fourth is
  // refused.
  if (ClientsOfLocked(host->id) >= host->maxConnections) return ServiceError::Conflict("allocation is full");
  if (auto check = CheckAllocationCountLocked(playerId, address); !check.Ok()) return check.Error();
  Allocation client = NewAllocationLocked(playerId, address, 1);
  // This link ties the client to its host: ClientsOfLocked counts by it, and BindRelayPeer follows
  // it to check the host.
  client.hostAllocationId = host->id;
  store_.PutAllocation(client);
  // The client needs the host's connection data later, because BindRelayPeer refuses a client that
  // does not present it.
  return JoinedAllocation{client, host->connectionData};
}

Result<Lobby> LobbyService::CreateLobby(const std::string& playerId, const std::string& address,
                                        const CreateLobbyRequest& request) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  // All the checks come before the lobby is built, so a refused request stores nothing and uses no
  // sequence number.
  if (auto check = CheckPlayerId(request.player, playerId); !check.Ok()) return check.Error();
  if (auto check = CheckLobbyCountLocked(playerId); !check.Ok()) return check.Error();
  if (auto check = CheckHostedCountLocked(address); !check.Ok()) return check.Error();
  Lobby lobby;
  lobby.id = GuidText(RandomGuidBytes());
  lobby.name = request.name;
  // The code is only known to be free while the lock is held, so the lobby must be stored before
  // the lock is released.
  lobby.lobbyCode = UniqueCodeLocked(true);
  lobby.hostId = playerId;
  lobby.hostAddress = address;
  lobby.maxPlayers = request.maxPlayers;
  lobby.isPrivate = request.isPrivate;
  lobby.isLocked = request.isLocked;
  // The creator is an ordinary member as well as the host, so it takes one of the maxPlayers
  // places and counts in CheckLobbyCountLocked.
  lobby.players.push_back({playerId, request.player.data});
  lobby.data = request.data;
  // Creation counts as the first heartbeat, which gives the host a full lobbyTimeout before the
  // next one is due.
  lobby.lastHeartbeat = clock_.Now();
  lobby.sequence = nextSequence_++;
  store_.PutLobby(lobby);
  ServiceLog::Info("Lobby " + lobby.id + " created by " + playerId);
  return lobby;
}

Result<Lobby> LobbyService::JoinById(const std::string& playerId, const std::string& lobbyId,
                                     const PlayerRecord& player) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  auto lobby = FindLobbyLocked(lobbyId);
  if (!lobby.Ok()) return lobby.Error();
  // A player already in the private lobby gets past this check, so repeating a join by id also
  // works for those who first came in by code.
  if (lobby.Value().isPrivate && !lobby.Value().HasPlayer(playerId)) {
    return ServiceError::Forbidden("a private lobby is joined by its lobby code");
  }
  return JoinLocked(playerId, lobby.Value(), player);
}

Result<Lobby> LobbyService::JoinByCode(const std::string& playerId, const std::string& lobbyCode,
                                       const PlayerRecord& player) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  // Privacy is not checked here, because knowing the code is what admits a player to a private
  // lobby.
  auto lobby = store_.FindLobbyByCode(lobbyCode);
  if (!lobby) return ServiceError::NotFound("no lobby has code \"" + lobbyCode + "\"");
  return JoinLocked(playerId, *lobby, player);
}

Result<Lobby> LobbyService::Get(const std::string& lobbyId) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  return FindLobbyLocked(lobbyId);
}

Result<Lobby> LobbyService::Update(const std::string& playerId, const std::string& lobbyId,
                                   const LobbyUpdate& update) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  auto found = FindLobbyLocked(lobbyId);
  if (!found.Ok()) return found.Error();
  Lobby lobby = found.Value();
  if (lobby.hostId != playerId) return ServiceError::Forbidden("only the host may update the lobby");
  // The patch is the last step that can fail, and it changes only the local copy, so a refusal
  // stores none of the update.
  if (auto patched = ApplyPatch(lobby.data, update.data, limits_.maxLobbyDataEntries); !patched.Ok()) {
    return patched.Error();
  }
  // Fields left out of the update keep their values. Locking the lobby or making it private
  // affects later joins; present members stay.
  lobby.name = update.name.value_or(lobby.name);
  lobby.isPrivate = update.isPrivate.value_or(lobby.isPrivate);
  lobby.isLocked = update.isLocked.value_or(lobby.isLocked);
  store_.PutLobby(lobby);
  return lobby;
}

Result<Lobby> LobbyService::UpdatePlayer(const std::string& playerId, const std::string& lobbyId,
                                         const std::string& targetId, const DataPatch& patch) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  auto found = FindLobbyLocked(lobbyId);
  if (!found.Ok()) return found.Error();
  Lobby lobby = found.Value();
  // This applies to the host as well, which can remove other players but not edit their data.
  if (targetId != playerId) return ServiceError::Forbidden("a player may only update its own data");
  // The iterator points into the local copy, so the patch reaches the store only with the PutLobby
  // below.
  auto player = std::find_if(lobby.players.begin(), lobby.players.end(),
                             [&](const LobbyPlayer& p) { return p.id == targetId; });
  if (player == lobby.players.end()) return ServiceError::NotFound("player is not in the lobby");
  if (auto patched = ApplyPatch(player->data, patch, limits_.maxPlayerDataEntries); !patched.Ok()) {
    return patched.Error();
  }
  store_.PutLobby(lobby);
  return lobby;
}

Result<Done> LobbyService::Heartbeat(const std::string& playerId, const std::string& lobbyId) {
  std::lock_guard lock(mutex_);
  // The sweep runs before the lookup, so a heartbeat that comes too late finds no lobby instead of
  // reviving it.
  ExpireStaleLocked();
  auto found = FindLobbyLocked(lobbyId);
  if (!found.Ok()) return found.Error();
  Lobby lobby = found.Value();
  if (lobby.hostId != playerId) return ServiceError::Forbidden("only the host sends heartbeats");
  lobby.lastHeartbeat = clock_.Now();
  store_.PutLobby(lobby);
  return Done{};
}

// Serves both leaving and kicking: a player naming itself leaves, and the host naming someone else
// kicks.
Result<Done> LobbyService::RemovePlayer(const std::string& playerId, const std::string& lobbyId,
                                        const std::string& targetId) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  auto found = FindLobbyLocked(lobbyId);
  if (!found.Ok()) return found.Error();
  Lobby lobby = found.Value();
  if (playerId != lobby.hostId && playerId != targetId) {
    return ServiceError::Forbidden("only the host may remove another player");
  }
  if (!lobby.HasPlayer(targetId)) return ServiceError::NotFound("player is not in the lobby");
  // The host role is not handed on. Without its host nobody could update the lobby or send its
  // heartbeats, so the lobby closes for everyone.
  if (targetId == lobby.hostId) {
    store_.EraseLobby(lobby.id);
    ServiceLog::Info("Lobby " + lobby.id + " closed: its host left");
    return Done{};
  }
  std::erase_if(lobby.players, [&](const LobbyPlayer& p) { return p.id == targetId; });
  // Only a kicked player is remembered and kept out by JoinLocked; one that left by itself may
  // come back.
  if (playerId != targetId) {
    // New ids go to the back, so the front is the oldest. At 256 entries one is dropped before the
    // new one is added, and the size stays 256.
    if (lobby.kicked.size() >= kMaxKickedPerLobby) lobby.kicked.erase(lobby.kicked.begin());
    lobby.kicked.push_back(targetId);
  }
  store_.PutLobby(lobby);
  return Done{};
}

Result<Done> LobbyService::Delete(const std::string& playerId, const std::string& lobbyId) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  auto found = FindLobbyLocked(lobbyId);
  if (!found.Ok()) return found.Error();
  if (found.Value().hostId != playerId) return ServiceError::Forbidden("only the host may delete the lobby");
  store_.EraseLobby(lobbyId);
  ServiceLog::Info("Lobby " + lobbyId + " deleted by its host");
  return Done{};
}

std::vector<Lobby> LobbyService::Query(const LobbyQuery& query) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  std::string nameLower = Lower(query.nameContains);
  std::vector<Lobby> found;
  store_.ForEachLobby([&](const Lobby& lobby) {
    if (MatchesQuery(lobby, query, nameLower)) found.push_back(lobby);
  });
  // All matches are sorted before the page is cut, since the store's visiting order means nothing;
  // paging first would give arbitrary pages.
  SortLobbies(found, query.order);
  // Limiting skip to the number found keeps the erase within the vector: with 5 found and a skip
  // of 8, all 5 go and the page is empty.
  std::size_t skip = std::min(found.size(), static_cast<std::size_t>(query.skip));
  found.erase(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(skip));
  // Only shortens the list: with 12 found, skip 10 and count 10, the remaining 2 are returned as
  // they are.
  if (found.size() > static_cast<std::size_t>(query.count)) found.resize(static_cast<std::size_t>(query.count));
  return found;
}

Result<RelayBinding> LobbyService::BindRelayPeer(const Bytes& allocationIdBytes, const Bytes& key,
                                                 const Bytes& hostConnectionData) {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  // GuidText accepts any length, so a wrong size is refused here rather than turned into a text
  // that no allocation has.
  if (allocationIdBytes.size() != 16) return ServiceError::BadRequest("an allocation id is 16 bytes");
  auto allocation = store_.FindAllocation(GuidText(allocationIdBytes));
  if (!allocation) return ServiceError::NotFound("unknown allocation");
  // Tested before the bound and host states, so a caller without the key learns nothing about
  // them.
  if (!SameKey(allocation->key, key)) return ServiceError::Forbidden("wrong key");
  // An allocation binds once. ReleaseAllocation erases the record rather than clearing the flag,
  // so binding again takes a new allocation.
  if (allocation->bound) return ServiceError::Conflict("allocation is already bound");
  if (allocation->IsHost() && !hostConnectionData.empty()) {
    return ServiceError::BadRequest("a host allocation binds without host connection data");
  }
  if (!allocation->IsHost()) {
    // The host's allocation may have been released or have expired since the client joined.
    auto host = store_.FindAllocation(allocation->hostAllocationId);
    if (!host) return ServiceError::NotFound("the host's allocation is gone");
    if (host->connectionData != hostConnectionData) {
      return ServiceError::Forbidden("host connection data does not match the joined allocation");
    }
    // The client's allocation stays unbound after this refusal, so it may try again until its own
    // time-out runs out.
    if (!host->bound) return ServiceError::Conflict("the host is not connected to the relay");
  }
  // From now on ExpireStaleLocked passes over this allocation, and it stays until
  // ReleaseAllocation is called for it.
  allocation->bound = true;
  store_.PutAllocation(*allocation);
  return RelayBinding{allocation->id, allocation->hostAllocationId};
}

// Erases this one record. Clients joined to a released host keep their own allocations, but those
// not yet bound can no longer bind.
void LobbyService::ReleaseAllocation(const std::string& allocationId) {
  std::lock_guard lock(mutex_);
  store_.EraseAllocation(allocationId);
}

// Idle accounts are swept here only, on the service's own clock tick, since there are many of them;
// Authenticate refuses an idle token the moment it is used.
void LobbyService::ExpireStale() {
  std::lock_guard lock(mutex_);
  ExpireStaleLocked();
  Millis now = clock_.Now();
  std::vector<std::string> idle;
  store_.ForEachAccount([&](const Account& a) {
    if (now - a.lastSeen >= limits_.accountIdleTimeout) idle.push_back(a.token);
  });
  for (const auto& token : idle) store_.EraseAccount(token);
}

// Operations run this before their lookups, so an overdue record is gone by then, however rarely
// ExpireStale is called. The price is a walk over all lobbies and allocations each time.
void LobbyService::ExpireStaleLocked() {
  Millis now = clock_.Now();
  // Ids are gathered first and erased after the visit, because erasing from a container while it
  // is being walked can invalidate the walk.
  std::vector<std::string> lobbies;
  store_.ForEachLobby([&](const Lobby& l) {
    // With a time-out of 30 and a last heartbeat at 100, the lobby is kept at 129 and erased at
    // 130.
    if (now - l.lastHeartbeat >= limits_.lobbyTimeout) lobbies.push_back(l.id);
  });
  for (const auto& id : lobbies) {
    store_.EraseLobby(id);
    ServiceLog::Info("Lobby " + id + " expired: no heartbeat");
  }
  std::vector<std::string> allocations;
  store_.ForEachAllocation([&](const Allocation& a) {
    // The age runs from creation and is not renewed, so asking for a join code gains no time.
    if (!a.bound && now - a.created >= limits_.allocationTimeout) allocations.push_back(a.id);
  });
  for (const auto& id : allocations) {
    store_.EraseAllocation(id);
    ServiceLog::Info("Allocation " + id + " expired: never bound at the relay");
  }
}

// Hands out a copy; callers that change it must store it with PutLobby.
Result<Lobby> LobbyService::FindLobbyLocked(const std::string& lobbyId) const {
  auto lobby = store_.FindLobby(lobbyId);
  if (!lobby) return ServiceError::NotFound("lobby " + lobbyId + " not found");
  return *lobby;
}

// The order of the checks matters. A present member gets the lobby back before the lock, capacity
// and count checks, so a repeated join succeeds even when the lobby is full or locked, and the
// data sent with it is ignored.
Result<Lobby> LobbyService::JoinLocked(const std::string& playerId, Lobby lobby, const PlayerRecord& player) {
  if (auto check = CheckPlayerId(player, playerId); !check.Ok()) return check.Error();
  if (lobby.HasPlayer(playerId)) return lobby;
  if (lobby.WasKicked(playerId)) return ServiceError::Forbidden("the host removed this player from the lobby");
  if (lobby.isLocked) return ServiceError::Forbidden("lobby is locked");
  if (static_cast<int>(lobby.players.size()) >= lobby.maxPlayers) return ServiceError::Conflict("lobby is full");
  if (auto check = CheckLobbyCountLocked(playerId); !check.Ok()) return check.Error();
  lobby.players.push_back({playerId, player.data});
  store_.PutLobby(lobby);
  return lobby;
}

Result<Done> LobbyService::CheckLobbyCountLocked(const std::string& playerId) const {
  int count = 0;
  // The bool adds 0 or 1. Hosts are in the player list too, so hosted and joined lobbies count
  // alike.
  store_.ForEachLobby([&](const Lobby& l) { count += l.HasPlayer(playerId); });
  if (count >= limits_.maxLobbiesPerPlayer) {
    return ServiceError::Conflict("player is already in " + std::to_string(count) + " lobbies");
  }
  return Done{};
}

// Counts by the address stored at creation, so signing in again under a new player id does not
// start the count afresh.
Result<Done> LobbyService::CheckHostedCountLocked(const std::string& address) const {
  int hosted = 0;
  store_.ForEachLobby([&](const Lobby& l) { hosted += l.hostAddress == address; });
  if (hosted >= limits_.maxLobbiesPerAddress) {
    return ServiceError::Conflict("this address already hosts " + std::to_string(hosted) + " lobbies");
  }
  return Done{};
}

// Both counts come from one walk. Host and client allocations count alike, bound or not, so
// hosting one game and joining another makes two.
Result<Done> LobbyService::CheckAllocationCountLocked(const std::string& playerId, const std::string& address) const {
  int owned = 0;
  int fromAddress = 0;
  store_.ForEachAllocation([&](const Allocation& a) {
    owned += a.ownerId == playerId;
    fromAddress += a.ownerAddress == address;
  });
  if (owned >= limits_.maxAllocationsPerPlayer) {
    return ServiceError::Conflict("player already owns " + std::to_string(owned) + " relay allocations");
  }
  if (fromAddress >= limits_.maxAllocationsPerAddress) {
    return ServiceError::Conflict("this address already has " + std::to_string(fromAddress) + " relay allocations");
  }
  return Done{};
}

// Only builds the record; the caller adds any host link and must store it.
Allocation LobbyService::NewAllocationLocked(const std::string& playerId, const std::string& address,
                                             int maxConnections) const {
  Allocation allocation;
  allocation.idBytes = RandomGuidBytes();
  // BindRelayPeer finds the allocation by turning the peer's bytes into text again, so id must be
  // GuidText of these same bytes.
  allocation.id = GuidText(allocation.idBytes);
  allocation.key = RandomBytes(32);
  allocation.connectionData = RandomBytes(16);
  allocation.ownerId = playerId;
  allocation.ownerAddress = address;
  allocation.maxConnections = maxConnections;
  allocation.created = clock_.Now();
  return allocation;
}

// Lobby codes and join codes are checked separately, so one code may be in use once as each.
std::string LobbyService::UniqueCodeLocked(bool forLobby) const {
  // Collisions are rare; the code grows a letter every few of them so the search always ends.
  for (std::size_t attempt = 0;; ++attempt) {
    // Whole-number division sets the pace: attempts 0 to 3 use 6 letters, 4 to 7 use 7, and 8 to
    // 11 use 8.
    std::string code = RandomCode(kCodeLength + attempt / 4);
    bool taken = forLobby ? store_.FindLobbyByCode(code).has_value() : store_.FindAllocationByJoinCode(code).has_value();
    if (!taken) return code;
  }
}

// Counted afresh from the store, so places free up when client allocations expire or are released,
// with no counter to keep in step.
int LobbyService::ClientsOfLocked(const std::string& hostAllocationId) const {
  int count = 0;
  store_.ForEachAllocation([&](const Allocation& a) { count += a.hostAllocationId == hostAllocationId; });
  return count;
}

}  // namespace services::lobby
