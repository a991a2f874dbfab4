// The lobby service's records as the game reads them: lobbies, their players, data entries and
// relay allocations. docs/lobby-api.md gives the JSON they come from.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Public entries are listed to everyone; member entries only to players in the lobby.
enum class DataVisibility { Public, Member };

struct DataEntry {
  std::string value;
  DataVisibility visibility = DataVisibility::Public;
};

using DataEntries = std::map<std::string, DataEntry>;
// Entries to set, and keys set to none to remove.
using DataChanges = std::map<std::string, std::optional<DataEntry>>;

struct LobbyPlayerRecord {
  std::string id;
  DataEntries data;
};

struct LobbyRecord {
  std::string id;
  std::string name;
  std::string lobbyCode;  // empty in a non-member's view
  bool isPrivate = false;
  bool isLocked = false;
  std::string hostId;
  std::vector<LobbyPlayerRecord> players;
  DataEntries data;
};

struct CreateLobbyOptions {
  bool isPrivate = false;
  bool isLocked = false;
  LobbyPlayerRecord player;  // its id may be left empty: the service takes the caller's
  DataEntries data;
};

// A host's change to its lobby; what is left out stays as it is.
struct LobbyUpdate {
  std::optional<std::string> name;
  std::optional<bool> isPrivate;
  std::optional<bool> isLocked;
  DataChanges data;
};

struct RelayAllocation {
  std::string allocationId;  // a GUID, as text
  std::vector<std::uint8_t> allocationIdBytes;
  std::vector<std::uint8_t> key;
  std::vector<std::uint8_t> connectionData;
  std::vector<std::uint8_t> hostConnectionData;  // a joined allocation's only
  std::string relayAddress;  // IPv4
  std::uint16_t relayPort = 0;
};

}  // namespace platform
