#include "services/lobby/lobby_http_api.h"

#include "platform/base/base64.h"
#include "services/lobby/lobby_json.h"
#include "services/lobby/service_log.h"

namespace services::lobby {
namespace {

using nlohmann::json;

constexpr const char* kJson = "application/json";

std::string Dump(const json& value) {
  // Path segments echoed in messages may hold any bytes; replace what is not UTF-8 instead of throwing.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

void WriteError(httplib::Response& response, const ServiceError& error) {
  response.status = error.status;
  response.set_content(Dump(ErrorJson(error)), kJson);
}

std::string StatusText(int status) {
  switch (status) {
    case 404: return "no such endpoint";
    case 405: return "method not allowed";
    case 413: return "request body is too large";
    case 414: return "request address is too long";
    case 400: return "malformed request";
    default: return "request refused";
  }
}

Result<json> ParseBody(const std::string& text) {
  if (text.empty()) return json::object();
  json body = json::parse(text, nullptr, false);
  if (body.is_discarded()) return ServiceError::BadRequest("malformed JSON body");
  if (!body.is_object()) return ServiceError::BadRequest("the body must be a JSON object");
  return body;
}

}  // namespace

LobbyHttpApi::LobbyHttpApi(LobbyService& service, const Clock& clock)
    : service_(service), limiter_(clock, service.Limits().requestsPerSecond, service.Limits().requestBurst) {}

void LobbyHttpApi::Register(httplib::Server& server) {
  server.set_payload_max_length(service_.Limits().maxBodyBytes);
  // Answers are small and written in pieces; without this each one can wait for a delayed ack.
  server.set_tcp_nodelay(true);
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) WriteError(response, ServiceError{response.status, StatusText(response.status)});
  });
  server.set_exception_handler([](const httplib::Request& request, httplib::Response& response, std::exception_ptr) {
    ServiceLog::Error("Request " + request.method + " " + request.path + " failed inside the service");
    WriteError(response, ServiceError{500, "internal error"});
  });
  RegisterAccess(server);
  RegisterRelay(server);
  RegisterLobbies(server);
  RegisterLobbyMembers(server);
}

void LobbyHttpApi::Route(httplib::Server& server, Method method, const std::string& pattern, bool signedIn,
                         Handler handler) {
  (server.*method)(pattern, [this, signedIn, handler = std::move(handler)](const httplib::Request& request,
                                                                           httplib::Response& response) {
    Serve(request, response, signedIn, handler);
  });
}

void LobbyHttpApi::Serve(const httplib::Request& request, httplib::Response& response, bool signedIn,
                         const Handler& handler) {
  std::string playerId;
  if (signedIn) {
    auto caller = Caller(request);
    if (!caller.Ok()) return WriteError(response, caller.Error());
    playerId = caller.Value();
  } else if (!limiter_.Allow("address " + request.remote_addr)) {
    return WriteError(response, ServiceError::TooMany("too many requests"));
  }
  auto body = ParseBody(request.body);
  if (!body.Ok()) return WriteError(response, body.Error());
  auto reply = handler(Call{request, body.Value(), playerId});
  if (!reply.Ok()) return WriteError(response, reply.Error());
  response.status = reply.Value().status;
  if (!reply.Value().body.is_null()) response.set_content(Dump(reply.Value().body), kJson);
}

Result<std::string> LobbyHttpApi::Caller(const httplib::Request& request) {
  static const std::string kBearer = "Bearer ";
  std::string header = request.get_header_value("Authorization");
  if (header.compare(0, kBearer.size(), kBearer) != 0 || header.size() == kBearer.size()) {
    return ServiceError::Unauthorized("missing bearer token");
  }
  std::string token = header.substr(kBearer.size());
  if (!limiter_.Allow("token " + token)) return ServiceError::TooMany("too many requests");
  return service_.Authenticate(token);
}

void LobbyHttpApi::RegisterAccess(httplib::Server& server) {
  Route(server, &httplib::Server::Post, "/v1/init", false, [this](const Call& call) -> Result<Reply> {
    auto environment = ParseText(call.body, "environment", service_.Limits().maxNameBytes);
    if (!environment.Ok()) return environment.Error();
    if (auto known = service_.CheckEnvironment(environment.Value()); !known.Ok()) return known.Error();
    return Reply{200, {{"environment", environment.Value()}}};
  });
  Route(server, &httplib::Server::Post, "/v1/auth/anonymous", false, [this](const Call&) -> Result<Reply> {
    Account account = service_.SignIn();
    return Reply{200, {{"playerId", account.playerId}, {"token", account.token}}};
  });
}

void LobbyHttpApi::RegisterRelay(httplib::Server& server) {
  Route(server, &httplib::Server::Post, "/v1/relay/allocations", true, [this](const Call& call) -> Result<Reply> {
    auto maxConnections = ParseAllocationRequest(call.body, service_.Limits());
    if (!maxConnections.Ok()) return maxConnections.Error();
    auto allocation = service_.CreateAllocation(call.playerId, maxConnections.Value());
    if (!allocation.Ok()) return allocation.Error();
    return Reply{201, AllocationJson(allocation.Value(), service_.Relay())};
  });
  Route(server, &httplib::Server::Post, R"(/v1/relay/allocations/([^/]+)/joincode)", true,
        [this](const Call& call) -> Result<Reply> {
          auto code = service_.JoinCode(call.playerId, call.request.matches[1]);
          if (!code.Ok()) return code.Error();
          return Reply{200, {{"joinCode", code.Value()}}};
        });
  Route(server, &httplib::Server::Post, "/v1/relay/join", true, [this](const Call& call) -> Result<Reply> {
    auto code = ParseText(call.body, "joinCode", service_.Limits().maxNameBytes);
    if (!code.Ok()) return code.Error();
    auto joined = service_.JoinAllocation(call.playerId, code.Value());
    if (!joined.Ok()) return joined.Error();
    json body = AllocationJson(joined.Value().allocation, service_.Relay());
    body["hostConnectionData"] = platform::Base64Encode(joined.Value().hostConnectionData);
    return Reply{200, std::move(body)};
  });
}

void LobbyHttpApi::RegisterLobbies(httplib::Server& server) {
  Route(server, &httplib::Server::Post, "/v1/lobbies", true, [this](const Call& call) -> Result<Reply> {
    auto request = ParseCreateLobby(call.body, service_.Limits());
    if (!request.Ok()) return request.Error();
    return LobbyReply(service_.CreateLobby(call.playerId, request.Value()), call.playerId, 201);
  });
  Route(server, &httplib::Server::Post, "/v1/lobbies/query", true, [this](const Call& call) -> Result<Reply> {
    auto query = ParseQuery(call.body, service_.Limits());
    if (!query.Ok()) return query.Error();
    json results = json::array();
    for (const Lobby& lobby : service_.Query(query.Value())) results.push_back(LobbyJson(lobby, false));
    return Reply{200, {{"results", std::move(results)}}};
  });
  Route(server, &httplib::Server::Post, "/v1/lobbies/joinbycode", true, [this](const Call& call) -> Result<Reply> {
    auto code = ParseText(call.body, "lobbyCode", service_.Limits().maxNameBytes);
    if (!code.Ok()) return code.Error();
    auto player = ParseJoin(call.body, service_.Limits());
    if (!player.Ok()) return player.Error();
    return LobbyReply(service_.JoinByCode(call.playerId, code.Value(), player.Value()), call.playerId);
  });
  Route(server, &httplib::Server::Post, R"(/v1/lobbies/([^/]+)/join)", true, [this](const Call& call) -> Result<Reply> {
    auto player = ParseJoin(call.body, service_.Limits());
    if (!player.Ok()) return player.Error();
    return LobbyReply(service_.JoinById(call.playerId, call.request.matches[1], player.Value()), call.playerId);
  });
  Route(server, &httplib::Server::Get, R"(/v1/lobbies/([^/]+))", true, [this](const Call& call) -> Result<Reply> {
    return LobbyReply(service_.Get(call.request.matches[1]), call.playerId);
  });
  Route(server, &httplib::Server::Patch, R"(/v1/lobbies/([^/]+))", true, [this](const Call& call) -> Result<Reply> {
    auto update = ParseLobbyUpdate(call.body, service_.Limits());
    if (!update.Ok()) return update.Error();
    return LobbyReply(service_.Update(call.playerId, call.request.matches[1], update.Value()), call.playerId);
  });
  Route(server, &httplib::Server::Delete, R"(/v1/lobbies/([^/]+))", true, [this](const Call& call) -> Result<Reply> {
    auto deleted = service_.Delete(call.playerId, call.request.matches[1]);
    if (!deleted.Ok()) return deleted.Error();
    return Reply{204, nullptr};
  });
  Route(server, &httplib::Server::Post, R"(/v1/lobbies/([^/]+)/heartbeat)", true,
        [this](const Call& call) -> Result<Reply> {
          auto beat = service_.Heartbeat(call.playerId, call.request.matches[1]);
          if (!beat.Ok()) return beat.Error();
          return Reply{204, nullptr};
        });
}

void LobbyHttpApi::RegisterLobbyMembers(httplib::Server& server) {
  const std::string player = R"(/v1/lobbies/([^/]+)/players/([^/]+))";
  Route(server, &httplib::Server::Patch, player, true, [this](const Call& call) -> Result<Reply> {
    auto patch = ParsePlayerUpdate(call.body, service_.Limits());
    if (!patch.Ok()) return patch.Error();
    return LobbyReply(
        service_.UpdatePlayer(call.playerId, call.request.matches[1], call.request.matches[2], patch.Value()),
        call.playerId);
  });
  Route(server, &httplib::Server::Delete, player, true, [this](const Call& call) -> Result<Reply> {
    auto removed = service_.RemovePlayer(call.playerId, call.request.matches[1], call.request.matches[2]);
    if (!removed.Ok()) return removed.Error();
    return Reply{204, nullptr};
  });
}

Result<LobbyHttpApi::Reply> LobbyHttpApi::LobbyReply(const Result<Lobby>& lobby, const std::string& playerId,
                                                     int status) const {
  if (!lobby.Ok()) return lobby.Error();
  return Reply{status, LobbyJson(lobby.Value(), lobby.Value().HasPlayer(playerId))};
}

}  // namespace services::lobby
