/*
 * Converts between the service's JSON and the records, with small helpers that each read one kind
 * of value. A reader returns false at the first missing or mistyped key, and ReadLobby and
 * ReadAllocation then give none and drop the half-filled record. Keys that are not read, such as a
 * lobby's maxPlayers, are ignored. The writers build plain JSON values and check nothing.
 */
#include "platform/online/online_json.h"

#include <limits>

#include "platform/base/base64.h"

namespace platform {
namespace {

using nlohmann::json;

// Writes to out only on success, so a default set by the caller survives a failed read.
bool ReadText(const json& body, const char* key, std::string& out) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool ReadFlag(const json& body, const char* key, bool& out) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

// Fails both for a value that is not text and for text that is not base64.
bool ReadBytes(const json& body, const char* key, std::vector<std::uint8_t>& out) {
  std::string text;
  if (!ReadText(body, key, text)) return false;
  auto bytes = Base64Decode(text);
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}

// May leave earlier entries in out when a later one is refused, so callers must discard the record
// on false.
bool ReadEntries(const json& body, const char* key, DataEntries& out) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_object()) return false;
  for (const auto& [name, entry] : it->items()) {
    if (!entry.is_object()) return false;
    DataEntry read;
    // An entry without a visibility counts as public; one with an unknown word or a value that is
    // not text is refused.
    std::string visibility = "public";
    if (!ReadText(entry, "value", read.value)) return false;
    if (entry.contains("visibility") && !ReadText(entry, "visibility", visibility)) return false;
    if (visibility != "public" && visibility != "member") return false;
    read.visibility = visibility == "member" ? DataVisibility::Member : DataVisibility::Public;
    out[name] = std::move(read);
  }
  return true;
}

// The player's data object is required, even if it is empty.
bool ReadPlayers(const json& body, std::vector<LobbyPlayerRecord>& out) {
  auto it = body.find("players");
  if (it == body.end() || !it->is_array()) return false;
  for (const json& player : *it) {
    LobbyPlayerRecord read;
    if (!player.is_object() || !ReadText(player, "id", read.id) || !ReadEntries(player, "data", read.data)) {
      return false;
    }
    out.push_back(std::move(read));
  }
  return true;
}

json Entry(const DataEntry& entry) {
  return {{"value", entry.value}, {"visibility", entry.visibility == DataVisibility::Member ? "member" : "public"}};
}

json Entries(const DataEntries& entries) {
  // Starts as an object so that no entries are written as {} and not as null.
  json out = json::object();
  for (const auto& [key, entry] : entries) out[key] = Entry(entry);
  return out;
}

}  // namespace

std::optional<LobbyRecord> OnlineJson::ReadLobby(const json& body) {
  LobbyRecord lobby;
  if (!body.is_object() || !ReadText(body, "id", lobby.id) || !ReadText(body, "name", lobby.name) ||
      !ReadFlag(body, "isPrivate", lobby.isPrivate) || !ReadFlag(body, "isLocked", lobby.isLocked) ||
      !ReadText(body, "hostId", lobby.hostId) || !ReadPlayers(body, lobby.players) ||
      !ReadEntries(body, "data", lobby.data)) {
    return std::nullopt;
  }
  // The code is missing in a non-member's view and then stays empty. If present it must be text.
  if (body.contains("lobbyCode") && !ReadText(body, "lobbyCode", lobby.lobbyCode)) return std::nullopt;
  return lobby;
}

std::optional<RelayAllocation> OnlineJson::ReadAllocation(const json& body) {
  RelayAllocation allocation;
  if (!body.is_object() || !ReadText(body, "allocationId", allocation.allocationId) ||
      !ReadBytes(body, "allocationIdBytes", allocation.allocationIdBytes) || !ReadBytes(body, "key", allocation.key) ||
      !ReadBytes(body, "connectionData", allocation.connectionData) ||
      !ReadText(body, "relayAddress", allocation.relayAddress)) {
    return std::nullopt;
  }
  auto port = body.find("relayPort");
  // The range is checked on the 64-bit value, before narrowing: 70000 cast straight to 16 bits
  // would become port 4464. A port written as text or with a fraction is refused as well.
  if (port == body.end() || !port->is_number_integer() || port->get<std::int64_t>() < 0 ||
      port->get<std::int64_t>() > std::numeric_limits<std::uint16_t>::max()) {
    return std::nullopt;
  }
  allocation.relayPort = port->get<std::uint16_t>();
  // Optional, because only a joined allocation carries it; a present but unreadable value refuses
  // the whole allocation.
  if (body.contains("hostConnectionData") && !ReadBytes(body, "hostConnectionData", allocation.hostConnectionData)) {
    return std::nullopt;
  }
  return allocation;
}

json OnlineJson::Player(const LobbyPlayerRecord& player) {
  json out = {{"data", Entries(player.data)}};
  // An empty id is left out, not sent as "", so that the service fills in the caller's.
  if (!player.id.empty()) out["id"] = player.id;
  return out;
}

json OnlineJson::CreateLobby(const std::string& name, int maxPlayers, const CreateLobbyOptions& options) {
  return {{"name", name},
          {"maxPlayers", maxPlayers},
          {"isPrivate", options.isPrivate},
          {"isLocked", options.isLocked},
          {"player", Player(options.player)},
          {"data", Entries(options.data)}};
}

json OnlineJson::Update(const LobbyUpdate& update) {
  json out = json::object();
  // Tests whether the option holds a value, not the value itself, so a flag set to false is still
  // sent.
  if (update.name) out["name"] = *update.name;
  if (update.isPrivate) out["isPrivate"] = *update.isPrivate;
  if (update.isLocked) out["isLocked"] = *update.isLocked;
  // No changes means no data key at all.
  if (!update.data.empty()) out["data"] = Changes(update.data);
  return out;
}

json OnlineJson::Changes(const DataChanges& changes) {
  json out = json::object();
  // Null stands for removal here, unlike an entry with an empty value, which is still written as
  // an entry.
  for (const auto& [key, entry] : changes) out[key] = entry ? Entry(*entry) : json(nullptr);
  return out;
}

}  // namespace platform
