/*
 * Turns JSON bodies into typed requests, one member at a time. Small helpers look up a member and
 * give back its value, an empty or default result when it is left out, or a BadRequest. The first
 * error is returned at once, so a body with several faults reports only the first one checked.
 * Nothing is kept between calls, and members that no parser looks up are ignored.
 */
#include "services/lobby/lobby_requests.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace services::lobby {
namespace {

using nlohmann::json;

// A missing member and an explicit null both give nullptr, so the parsers treat them alike; a body
// that is not an object also finds nothing. The pointer aims into body and is good only while body
// lives unchanged.
const json* Member(const json& body, const std::string& key) {
  auto it = body.find(key);
  return it == body.end() || it->is_null() ? nullptr : &*it;
}

// Succeeds with an empty optional when the member is left out, so callers test for an error first
// and for a value second. An empty string is an error, not a missing member.
Result<std::optional<std::string>> OptionalText(const json& body, const std::string& key, std::size_t maxBytes) {
  const json* value = Member(body, key);
  if (!value) return std::optional<std::string>();
  if (!value->is_string()) return ServiceError::BadRequest("\"" + key + "\" must be a string");
  const auto& text = value->get_ref<const std::string&>();
  if (text.empty()) return ServiceError::BadRequest("\"" + key + "\" must not be empty");
  if (text.size() > maxBytes) {
    return ServiceError::BadRequest("\"" + key + "\" is longer than " + std::to_string(maxBytes) + " bytes");
  }
  return std::optional<std::string>(text);
}

Result<std::optional<bool>> OptionalBool(const json& body, const std::string& key) {
  const json* value = Member(body, key);
  if (!value) return std::optional<bool>();
  if (!value->is_boolean()) return ServiceError::BadRequest("\"" + key + "\" must be true or false");
  return std::optional<bool>(value->get<bool>());
}

Result<std::optional<int>> OptionalInt(const json& body, const std::string& key, int low, int high) {
  const json* value = Member(body, key);
  if (!value) return std::optional<int>();
  if (!value->is_number_integer()) return ServiceError::BadRequest("\"" + key + "\" must be an integer");
  // Read wide and range-checked before the cast to int: 4294967298 is refused here, where casting
  // first would have made it 2. An unsigned value too big for long long comes out negative, which
  // the low bounds in use, 0 and 1, refuse as well.
  auto number = value->get<long long>();
  if (number < low || number > high) {
    return ServiceError::BadRequest("\"" + key + "\" must be between " + std::to_string(low) + " and " +
                                    std::to_string(high));
  }
  return std::optional<int>(static_cast<int>(number));
}

// Matches the exact lower-case words only. The fallback depends on whose data it is: lobby data is
// public unless marked, player data is for members unless marked.
Result<Visibility> ParseVisibility(const json& entry, Visibility fallback) {
  const json* value = Member(entry, "visibility");
  if (!value) return fallback;
  if (value->is_string() && value->get_ref<const std::string&>() == "public") return Visibility::Public;
  if (value->is_string() && value->get_ref<const std::string&>() == "member") return Visibility::Member;
  return ServiceError::BadRequest("\"visibility\" must be \"public\" or \"member\"");
}

// A null entry is a success without a value, meaning removal; whether that is allowed is left to
// ParseData.
Result<std::optional<DataEntry>> ParseEntry(const std::string& key, const json& entry, Visibility fallback,
                                            const LobbyLimits& limits) {
  if (entry.is_null()) return std::optional<DataEntry>();
  if (!entry.is_object()) return ServiceError::BadRequest("data entry \"" + key + "\" must be an object");
  const json* value = Member(entry, "value");
  // A missing or null "value" is an error, not a removal. Unlike OptionalText, this accepts an
  // empty string.
  if (!value || !value->is_string()) {
    return ServiceError::BadRequest("data entry \"" + key + "\" needs a string \"value\"");
  }
  if (value->get_ref<const std::string&>().size() > limits.maxValueBytes) {
    return ServiceError::BadRequest("data entry \"" + key + "\" is longer than " +
                                    std::to_string(limits.maxValueBytes) + " bytes");
  }
  auto visibility = ParseVisibility(entry, fallback);
  if (!visibility.Ok()) return visibility.Error();
  return std::optional<DataEntry>(DataEntry{value->get<std::string>(), visibility.Value()});
}

// Removals (null entries) are only allowed in updates.
Result<DataPatch> ParseData(const json& body, Visibility fallback, std::size_t maxEntries, bool allowRemoval,
                            const LobbyLimits& limits) {
  const json* data = Member(body, "data");
  if (!data) return DataPatch();
  if (!data->is_object()) return ServiceError::BadRequest("\"data\" must be an object");
  // Counts the entries of this one request, removals included: under a limit of 32, 30 values and
  // 3 nulls are refused.
  if (data->size() > maxEntries) {
    return ServiceError::BadRequest("\"data\" has more than " + std::to_string(maxEntries) + " entries");
  }
  DataPatch patch;
  for (const auto& [key, entry] : data->items()) {
    if (key.empty() || key.size() > limits.maxKeyBytes) {
      return ServiceError::BadRequest("data keys must be 1 to " + std::to_string(limits.maxKeyBytes) + " bytes");
    }
    auto parsed = ParseEntry(key, entry, fallback, limits);
    if (!parsed.Ok()) return parsed.Error();
    // Refusing nulls here is what lets Entries read each value without a test.
    if (!parsed.Value() && !allowRemoval) return ServiceError::BadRequest("data entry \"" + key + "\" is null");
    patch[key] = parsed.Value();
  }
  return patch;
}

// Call only on a patch parsed with allowRemoval false: dereferencing an entry without a value is
// undefined behaviour.
DataMap Entries(const DataPatch& patch) {
  DataMap map;
  for (const auto& [key, entry] : patch) map[key] = *entry;
  return map;
}

// Leaving out the player gives an empty id and no data. Since OptionalText refuses "", an empty id
// in the result means the request gave none.
Result<PlayerRecord> ParsePlayer(const json& body, const LobbyLimits& limits) {
  const json* player = Member(body, "player");
  if (!player) return PlayerRecord{};
  if (!player->is_object()) return ServiceError::BadRequest("\"player\" must be an object");
  auto id = OptionalText(*player, "id", limits.maxNameBytes);
  if (!id.Ok()) return id.Error();
  auto data = ParseData(*player, Visibility::Member, limits.maxPlayerDataEntries, false, limits);
  if (!data.Ok()) return data.Error();
  return PlayerRecord{id.Value().value_or(""), Entries(data.Value())};
}

// A value of the wrong type and an unknown name both fall through to the one error at the end.
Result<LobbyOrder> ParseOrder(const json& body) {
  const json* order = Member(body, "order");
  if (!order) return LobbyOrder::Newest;
  if (order->is_string()) {
    const auto& name = order->get_ref<const std::string&>();
    if (name == "newest") return LobbyOrder::Newest;
    if (name == "oldest") return LobbyOrder::Oldest;
    if (name == "name") return LobbyOrder::Name;
  }
  return ServiceError::BadRequest("\"order\" must be \"newest\", \"oldest\" or \"name\"");
}

}  // namespace

Result<CreateLobbyRequest> ParseCreateLobby(const json& body, const LobbyLimits& limits) {
  auto name = ParseText(body, "name", limits.maxNameBytes);
  if (!name.Ok()) return name.Error();
  auto maxPlayers = OptionalInt(body, "maxPlayers", 1, limits.maxPlayersPerLobby);
  if (!maxPlayers.Ok()) return maxPlayers.Error();
  // Ok only says that nothing given was wrong; a missing number passes it, so the requirement
  // needs its own test before the value is read below.
  if (!maxPlayers.Value()) return ServiceError::BadRequest("\"maxPlayers\" is required");
  auto isPrivate = OptionalBool(body, "isPrivate");
  if (!isPrivate.Ok()) return isPrivate.Error();
  auto isLocked = OptionalBool(body, "isLocked");
  if (!isLocked.Ok()) return isLocked.Error();
  auto player = ParsePlayer(body, limits);
  if (!player.Ok()) return player.Error();
  auto data = ParseData(body, Visibility::Public, limits.maxLobbyDataEntries, false, limits);
  if (!data.Ok()) return data.Error();
  return CreateLobbyRequest{name.Value(), *maxPlayers.Value(), isPrivate.Value().value_or(false),
                            isLocked.Value().value_or(false), player.Value(), Entries(data.Value())};
}

Result<PlayerRecord> ParseJoin(const json& body, const LobbyLimits& limits) { return ParsePlayer(body, limits); }

// The optionals go out unfilled, which keeps "isLocked": false apart from no "isLocked" at all. A
// null there counts as left out, whereas a null data entry is a removal.
Result<LobbyUpdate> ParseLobbyUpdate(const json& body, const LobbyLimits& limits) {
  auto name = OptionalText(body, "name", limits.maxNameBytes);
  if (!name.Ok()) return name.Error();
  auto isPrivate = OptionalBool(body, "isPrivate");
  if (!isPrivate.Ok()) return isPrivate.Error();
  auto isLocked = OptionalBool(body, "isLocked");
  if (!isLocked.Ok()) return isLocked.Error();
  auto data = ParseData(body, Visibility::Public, limits.maxLobbyDataEntries, true, limits);
  if (!data.Ok()) return data.Error();
  return LobbyUpdate{name.Value(), isPrivate.Value(), isLocked.Value(), data.Value()};
}

// Here "data" stands at the top of the body, not inside "player" as it does for create and join.
Result<DataPatch> ParsePlayerUpdate(const json& body, const LobbyLimits& limits) {
  return ParseData(body, Visibility::Member, limits.maxPlayerDataEntries, true, limits);
}

// An empty object is a valid query: the largest allowed count, no skip, no name filter, locked
// lobbies included, newest first.
Result<LobbyQuery> ParseQuery(const json& body, const LobbyLimits& limits) {
  auto count = OptionalInt(body, "count", 1, limits.maxQueryCount);
  if (!count.Ok()) return count.Error();
  auto skip = OptionalInt(body, "skip", 0, std::numeric_limits<int>::max());
  if (!skip.Ok()) return skip.Error();
  auto nameContains = OptionalText(body, "nameContains", limits.maxNameBytes);
  if (!nameContains.Ok()) return nameContains.Error();
  auto includeLocked = OptionalBool(body, "includeLocked");
  if (!includeLocked.Ok()) return includeLocked.Error();
  auto onlyAvailable = OptionalBool(body, "onlyAvailable");
  if (!onlyAvailable.Ok()) return onlyAvailable.Error();
  auto order = ParseOrder(body);
  if (!order.Ok()) return order.Error();
  return LobbyQuery{count.Value().value_or(limits.maxQueryCount), skip.Value().value_or(0),
                    nameContains.Value().value_or(""), includeLocked.Value().value_or(true),
                    onlyAvailable.Value().value_or(false), order.Value()};
}

Result<int> ParseAllocationRequest(const json& body, const LobbyLimits& limits) {
  auto maxConnections = OptionalInt(body, "maxConnections", 1, limits.maxRelayConnections);
  if (!maxConnections.Ok()) return maxConnections.Error();
  if (!maxConnections.Value()) return ServiceError::BadRequest("\"maxConnections\" is required");
  return *maxConnections.Value();
}

// Adds the requirement to OptionalText: a missing or null member is refused here, while an empty
// or overlong one has already failed with its own message.
Result<std::string> ParseText(const json& body, const std::string& key, std::size_t maxBytes) {
  auto text = OptionalText(body, key, maxBytes);
  if (!text.Ok()) return text.Error();
  if (!text.Value()) return ServiceError::BadRequest("\"" + key + "\" is required");
  return *text.Value();
}

}  // namespace services::lobby
