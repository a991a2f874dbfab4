// The HTTP/JSON face of the lobby service, under /v1: routes each request, checks it, applies the
// caller's token and rate limit, and writes the service's answer or error as JSON.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "services/lobby/http_server.h"
#include "services/lobby/lobby_service.h"
#include "services/lobby/rate_limiter.h"

namespace services::lobby {

class LobbyHttpApi {
 public:
  LobbyHttpApi(LobbyService& service, const Clock& clock);

  // Answers one request; any thread.
  HttpResponse Serve(const HttpRequest& request);
  // The answer to a body over the limit.
  static HttpResponse TooLarge();

 private:
  struct Call {
    const HttpRequest& request;
    const nlohmann::json& body;
    const std::string& playerId;  // empty on the calls made before sign-in
    std::vector<std::string> segments;  // the path's captured segments
  };
  struct Reply {
    int status = 200;
    nlohmann::json body;  // null for no body
  };
  using Handler = std::function<Result<Reply>(const Call&)>;
  struct Route {
    std::string method;
    std::regex pattern;
    bool signedIn;
    Handler handler;
  };

  void Add(const std::string& method, const std::string& pattern, bool signedIn, Handler handler);
  Result<Reply> Dispatch(const HttpRequest& request);
  std::string AllowedMethods(const std::string& path) const;
  Result<Reply> Run(const Route& route, const HttpRequest& request, std::vector<std::string> segments);
  Result<std::string> Caller(const HttpRequest& request);
  void RegisterAccess();
  void RegisterRelay();
  void RegisterLobbies();
  void RegisterLobbyMembers();
  Result<Reply> LobbyReply(const Result<Lobby>& lobby, const std::string& playerId, int status = 200) const;

  LobbyService& service_;
  RateLimiter limiter_;
  std::vector<Route> routes_;
};

}  // namespace services::lobby
