/*
 * Turns HTTP requests into calls on the lobby service and its results into JSON answers. The
 * constructor fills a route table; for each request Serve calls Dispatch, which picks the route by
 * method and whole path, and Run then checks the caller and the rate limit, parses the body and
 * calls the handler. Handlers validate their input before they ask the service, and pass errors
 * back as values that Serve renders. Who is calling comes from the bearer token.
 */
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

HttpResponse ErrorResponse(const ServiceError& error) {
  return {error.status, Dump(ErrorJson(error)), kJson, {}};
}

// An empty body counts as an empty object, so calls without input need not send one. Arrays and
// plain values are refused here, so handlers can look up keys without checking the type first.
Result<json> ParseBody(const std::string& text) {
  if (text.empty()) return json::object();
  // The false turns exceptions off: bad input gives a discarded value and becomes a 400, instead
  // of ending up in the catch in Serve as a 500.
  json body = json::parse(text, nullptr, false);
  if (body.is_discarded()) return ServiceError::BadRequest("malformed JSON body");
  if (!body.is_object()) return ServiceError::BadRequest("the body must be a JSON object");
  return body;
}

}  // namespace

LobbyHttpApi::LobbyHttpApi(LobbyService& service, const Clock& clock)
    : service_(service), limiter_(clock, service.Limits().requestsPerSecond, service.Limits().requestBurst) {
  RegisterAccess();
  RegisterRelay();
  RegisterLobbies();
  RegisterLobbyMembers();
}

HttpResponse LobbyHttpApi::TooLarge() { return ErrorResponse({413, "request body is too large"}); }

HttpResponse LobbyHttpApi::Serve(const HttpRequest& request) {
  // Starts out as the 500 answer. If Dispatch throws, the assignment never happens and this value
  // is what the client gets; the exception's text goes neither to the client nor to the log.
  Result<Reply> reply = ServiceError{500, "internal error"};
  try {
    reply = Dispatch(request);
  } catch (const std::exception&) {
    ServiceLog::Error("Request " + request.method + " " + request.path + " failed inside the service");
  }
  if (!reply.Ok()) {
    HttpResponse response = ErrorResponse(reply.Error());
    // A 405 comes with the list of methods the path does take, the same list its message names.
    if (reply.Error().status == 405) response.headers.emplace_back("Allow", AllowedMethods(request.path));
    return response;
  }
  // A null body means no content: handlers return it with 204, and the answer then has neither
  // body nor content type.
  if (reply.Value().body.is_null()) return {reply.Value().status, {}, {}, {}};
  return {reply.Value().status, Dump(reply.Value().body), kJson, {}};
}

void LobbyHttpApi::Add(const std::string& method, const std::string& pattern, bool signedIn, Handler handler) {
  // The expression is compiled once, at start-up. It needs no anchors, because matching is done
  // against the whole path.
  routes_.push_back({method, std::regex(pattern), signedIn, std::move(handler)});
}

// A known path asked with another method is told which methods it has (405), not that it is unknown.
Result<LobbyHttpApi::Reply> LobbyHttpApi::Dispatch(const HttpRequest& request) {
  for (const Route& route : routes_) {
    std::smatch match;
    if (route.method == request.method && std::regex_match(request.path, match, route.pattern)) {
      // Match 0 is the whole path, so the segments start at 1: /v1/lobbies/abc/players/p7 gives
      // "abc" and "p7".
      return Run(route, request, {match.begin() + 1, match.end()});
    }
  }
  std::string allowed = AllowedMethods(request.path);
  if (allowed.empty()) return ServiceError::NotFound("no such endpoint");
  return ServiceError::MethodNotAllowed("method not allowed; this path takes " + allowed);
}

// Lists methods in the order of registration, so /v1/lobbies/some-id gives "GET, PATCH, DELETE".
// An empty result means that no route has this path, which Dispatch reads as a 404.
std::string LobbyHttpApi::AllowedMethods(const std::string& path) const {
  std::string allowed;
  for (const Route& route : routes_) {
    if (std::regex_match(path, route.pattern)) allowed += (allowed.empty() ? "" : ", ") + route.method;
  }
  return allowed;
}

// The caller and the rate limit come before the body, so a refused request is not parsed. For open
// routes the player id stays empty.
Result<LobbyHttpApi::Reply> LobbyHttpApi::Run(const Route& route, const HttpRequest& request,
                                              std::vector<std::string> segments) {
  std::string playerId;
  if (route.signedIn) {
    auto caller = Caller(request);
    if (!caller.Ok()) return caller.Error();
    playerId = caller.Value();
  } else if (!limiter_.Allow("address " + request.remoteAddress)) {
    return ServiceError::TooMany("too many requests");
  }
  auto body = ParseBody(request.body);
  if (!body.Ok()) return body.Error();
  return route.handler(Call{request, body.Value(), playerId, std::move(segments)});
}

Result<std::string> LobbyHttpApi::Caller(const HttpRequest& request) {
  static const std::string kBearer = "Bearer ";
  std::string header = request.Header("authorization");
  // A header shorter than the prefix simply compares as different. The second test catches a
  // prefix with nothing behind it.
  if (header.compare(0, kBearer.size(), kBearer) != 0 || header.size() == kBearer.size()) {
    return ServiceError::Unauthorized("missing bearer token");
  }
  std::string token = header.substr(kBearer.size());
  // Charged before the token is looked up, so repeated calls with a rejected token use up a budget
  // too and end in 429.
  if (!limiter_.Allow("token " + token)) return ServiceError::TooMany("too many requests");
  return service_.Authenticate(token);
}

void LobbyHttpApi::RegisterAccess() {
  Add("POST", "/v1/init", false, [this](const Call& call) -> Result<Reply> {
    auto environment = ParseText(call.body, "environment", service_.Limits().maxNameBytes);
    if (!environment.Ok()) return environment.Error();
    if (auto known = service_.CheckEnvironment(environment.Value()); !known.Ok()) return known.Error();
    return Reply{200, {{"environment", environment.Value()}}};
  });
  // Takes no fields, but Run has parsed the body by then, so malformed JSON is still a 400.
  Add("POST", "/v1/auth/anonymous", false, [this](const Call&) -> Result<Reply> {
    auto account = service_.SignIn();
    if (!account.Ok()) return account.Error();
    return Reply{200, {{"playerId", account.Value().playerId}, {"token", account.Value().token}}};
  });
}

void LobbyHttpApi::RegisterRelay() {
  Add("POST", "/v1/relay/allocations", true, [this](const Call& call) -> Result<Reply> {
    auto maxConnections = ParseAllocationRequest(call.body, service_.Limits());
    if (!maxConnections.Ok()) return maxConnections.Error();
    // The address goes along with the player because allocations are capped per address as well as
    // per player.
    auto allocation = service_.CreateAllocation(call.playerId, call.request.remoteAddress, maxConnections.Value());
    if (!allocation.Ok()) return allocation.Error();
    return Reply{201, AllocationJson(allocation.Value(), service_.Relay())};
  });
  Add("POST", R"(/v1/relay/allocations/([^/]+)/joincode)", true,
        [this](const Call& call) -> Result<Reply> {
          auto code = service_.JoinCode(call.playerId, call.segments[0]);
          if (!code.Ok()) return code.Error();
          return Reply{200, {{"joinCode", code.Value()}}};
        });
  Add("POST", "/v1/relay/join", true, [this](const Call& call) -> Result<Reply> {
    auto code = ParseText(call.body, "joinCode", service_.Limits().maxNameBytes);
    if (!code.Ok()) return code.Error();
    auto joined = service_.JoinAllocation(call.playerId, call.request.remoteAddress, code.Value());
    if (!joined.Ok()) return joined.Error();
    // The body describes the joiner's own allocation; the host's connection data is added so the
    // joiner can reach the host.
    json body = AllocationJson(joined.Value().allocation, service_.Relay());
    body["hostConnectionData"] = platform::Base64Encode(joined.Value().hostConnectionData);
    return Reply{200, std::move(body)};
  });
}

void LobbyHttpApi::RegisterLobbies() {
  Add("POST", "/v1/lobbies", true, [this](const Call& call) -> Result<Reply> {
    auto request = ParseCreateLobby(call.body, service_.Limits());
    if (!request.Ok()) return request.Error();
    return LobbyReply(service_.CreateLobby(call.playerId, call.request.remoteAddress, request.Value()), call.playerId, 201);
  });
  Add("POST", "/v1/lobbies/query", true, [this](const Call& call) -> Result<Reply> {
    auto query = ParseQuery(call.body, service_.Limits());
    if (!query.Ok()) return query.Error();
    json results = json::array();
    // The false asks for the public view, whoever is calling, so members also find no member data
    // in a listing.
    for (const Lobby& lobby : service_.Query(query.Value())) results.push_back(LobbyJson(lobby, false));
    return Reply{200, {{"results", std::move(results)}}};
  });
  Add("POST", "/v1/lobbies/joinbycode", true, [this](const Call& call) -> Result<Reply> {
    // The code and the player's data come from the same body; a bad code is reported first.
    auto code = ParseText(call.body, "lobbyCode", service_.Limits().maxNameBytes);
    if (!code.Ok()) return code.Error();
    auto player = ParseJoin(call.body, service_.Limits());
    if (!player.Ok()) return player.Error();
    return LobbyReply(service_.JoinByCode(call.playerId, code.Value(), player.Value()), call.playerId);
  });
  Add("POST", R"(/v1/lobbies/([^/]+)/join)", true, [this](const Call& call) -> Result<Reply> {
    auto player = ParseJoin(call.body, service_.Limits());
    if (!player.Ok()) return player.Error();
    return LobbyReply(service_.JoinById(call.playerId, call.segments[0], player.Value()), call.playerId);
  });
  Add("GET", R"(/v1/lobbies/([^/]+))", true, [this](const Call& call) -> Result<Reply> {
    // The service is not told who asks, since any signed-in player may read a lobby by id;
    // LobbyReply then decides how much is shown.
    return LobbyReply(service_.Get(call.segments[0]), call.playerId);
  });
  Add("PATCH", R"(/v1/lobbies/([^/]+))", true, [this](const Call& call) -> Result<Reply> {
    auto update = ParseLobbyUpdate(call.body, service_.Limits());
    if (!update.Ok()) return update.Error();
    return LobbyReply(service_.Update(call.playerId, call.segments[0], update.Value()), call.playerId);
  });
  Add("DELETE", R"(/v1/lobbies/([^/]+))", true, [this](const Call& call) -> Result<Reply> {
    auto deleted = service_.Delete(call.playerId, call.segments[0]);
    if (!deleted.Ok()) return deleted.Error();
    return Reply{204, nullptr};
  });
  Add("POST", R"(/v1/lobbies/([^/]+)/heartbeat)", true,
        [this](const Call& call) -> Result<Reply> {
          auto beat = service_.Heartbeat(call.playerId, call.segments[0]);
          if (!beat.Ok()) return beat.Error();
          return Reply{204, nullptr};
        });
}

void LobbyHttpApi::RegisterLobbyMembers() {
  // Both routes share this pattern: segment 0 is the lobby, segment 1 the player acted on. That
  // player may differ from the caller, so both ids go to the service, which decides whether the
  // caller may do it.
  const std::string player = R"(/v1/lobbies/([^/]+)/players/([^/]+))";
  Add("PATCH", player, true, [this](const Call& call) -> Result<Reply> {
    auto patch = ParsePlayerUpdate(call.body, service_.Limits());
    if (!patch.Ok()) return patch.Error();
    return LobbyReply(
        service_.UpdatePlayer(call.playerId, call.segments[0], call.segments[1], patch.Value()),
        call.playerId);
  });
  Add("DELETE", player, true, [this](const Call& call) -> Result<Reply> {
    auto removed = service_.RemovePlayer(call.playerId, call.segments[0], call.segments[1]);
    if (!removed.Ok()) return removed.Error();
    return Reply{204, nullptr};
  });
}

// Membership is looked up in the lobby the service returned, after the change. A player who has
// just joined therefore gets the member view at once, and one who was removed gets the public
// view.
Result<LobbyHttpApi::Reply> LobbyHttpApi::LobbyReply(const Result<Lobby>& lobby, const std::string& playerId,
                                                     int status) const {
  if (!lobby.Ok()) return lobby.Error();
  return Reply{status, LobbyJson(lobby.Value(), lobby.Value().HasPlayer(playerId))};
}

}  // namespace services::lobby
