/*
 * Turns each lobby operation into an HTTP method, a path and a JSON body, and runs it on a worker
 * thread through the shared connection. Operations that answer with a lobby go through LobbyCall,
 * those where only success matters through DoneCall, and the listing has its own reader. A failed
 * call passes its error on unchanged, and an answer that cannot be read becomes an error too, so
 * callers have one result to check.
 */
#include "platform/online/lobby_client.h"

#include "platform/online/online_json.h"
#include "platform/online/web_address.h"

namespace platform {
namespace {

using nlohmann::json;

// Status 0 is no HTTP status, which sets an unreadable answer apart from one the service refused.
ServiceError Malformed() { return {0, "the lobby service sent a malformed lobby"}; }

// The id is encoded so that a '/' or '?' in it stays within its path segment.
std::string LobbyPath(const std::string& lobbyId) { return "/v1/lobbies/" + WebAddress::EncodeSegment(lobbyId); }

std::string PlayerPath(const std::string& lobbyId, const std::string& playerId) {
  return LobbyPath(lobbyId) + "/players/" + WebAddress::EncodeSegment(playerId);
}

// One unreadable lobby fails the whole listing; no partial list is returned. An empty array is a
// valid answer and gives an empty list.
ServiceResult<std::vector<LobbyRecord>> LobbiesOf(const ServiceResult<json>& answer) {
  if (!answer) return answer.Error();
  auto results = answer.Value().find("results");  // end() for a body that is not an object
  if (results == answer.Value().end() || !results->is_array()) return Malformed();
  std::vector<LobbyRecord> lobbies;
  for (const json& body : *results) {
    auto lobby = OnlineJson::ReadLobby(body);
    if (!lobby) return Malformed();
    lobbies.push_back(std::move(*lobby));
  }
  return lobbies;
}

}  // namespace

// Method, path and body are moved into the lambda because it runs on the worker, possibly after
// this function has returned.
AsyncOp<ServiceResult<LobbyRecord>> LobbyClient::LobbyCall(std::string method, std::string path, json body) {
  return CallOnWorker(connection_, [method = std::move(method), path = std::move(path), body = std::move(body)](
                                       ServiceConnection& connection) -> ServiceResult<LobbyRecord> {
    auto answer = connection.Call(method, path, body);
    if (!answer) return answer.Error();
    auto lobby = OnlineJson::ReadLobby(answer.Value());
    if (!lobby) return Malformed();
    return std::move(*lobby);
  });
}

// The answer's body is not looked at: a call without an error is enough for Done.
AsyncOp<ServiceResult<Done>> LobbyClient::DoneCall(std::string method, std::string path) {
  return CallOnWorker(connection_, [method = std::move(method), path = std::move(path)](
                                       ServiceConnection& connection) -> ServiceResult<Done> {
    auto answer = connection.Call(method, path);
    if (!answer) return answer.Error();
    return Done{};
  });
}

AsyncOp<ServiceResult<LobbyRecord>> LobbyClient::CreateLobby(std::string name, int maxPlayers,
                                                             CreateLobbyOptions options) {
  return LobbyCall("POST", "/v1/lobbies", OnlineJson::CreateLobby(name, maxPlayers, options));
}

AsyncOp<ServiceResult<LobbyRecord>> LobbyClient::JoinLobbyById(std::string lobbyId, LobbyPlayerRecord player) {
  return LobbyCall("POST", LobbyPath(lobbyId) + "/join", {{"player", OnlineJson::Player(player)}});
}

AsyncOp<ServiceResult<LobbyRecord>> LobbyClient::JoinLobbyByCode(std::string lobbyCode, LobbyPlayerRecord player) {
  // The code travels in the body, not in the path, so it needs no encoding and reaches the service
  // as given.
  return LobbyCall("POST", "/v1/lobbies/joinbycode", {{"lobbyCode", lobbyCode}, {"player", OnlineJson::Player(player)}});
}

AsyncOp<ServiceResult<LobbyRecord>> LobbyClient::GetLobby(std::string lobbyId) {
  return LobbyCall("GET", LobbyPath(lobbyId), nullptr);
}

AsyncOp<ServiceResult<LobbyRecord>> LobbyClient::UpdateLobby(std::string lobbyId, LobbyUpdate update) {
  // Only the fields set in the update are sent; an update with nothing set sends an empty object.
  return LobbyCall("PATCH", LobbyPath(lobbyId), OnlineJson::Update(update));
}

AsyncOp<ServiceResult<LobbyRecord>> LobbyClient::UpdatePlayerData(std::string lobbyId, std::string playerId,
                                                                  DataChanges data) {
  // A key whose change is none is sent as null, which asks for its removal.
  return LobbyCall("PATCH", PlayerPath(lobbyId, playerId), {{"data", OnlineJson::Changes(data)}});
}

AsyncOp<ServiceResult<Done>> LobbyClient::SendHeartbeat(std::string lobbyId) {
  return DoneCall("POST", LobbyPath(lobbyId) + "/heartbeat");
}

AsyncOp<ServiceResult<Done>> LobbyClient::RemovePlayer(std::string lobbyId, std::string playerId) {
  return DoneCall("DELETE", PlayerPath(lobbyId, playerId));
}

AsyncOp<ServiceResult<Done>> LobbyClient::DeleteLobby(std::string lobbyId) {
  return DoneCall("DELETE", LobbyPath(lobbyId));
}

AsyncOp<ServiceResult<std::vector<LobbyRecord>>> LobbyClient::QueryLobbies() {
  return CallOnWorker(connection_, [](ServiceConnection& connection) {
    // The body is an empty object, so no filter or order is asked for. LobbiesOf takes the result
    // whole and hands on a failed call's error.
    return LobbiesOf(connection.Call("POST", "/v1/lobbies/query", json::object()));
  });
}

}  // namespace platform
