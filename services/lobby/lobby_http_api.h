// The HTTP/JSON face of the lobby service, under /v1: reads and checks each request, applies the
// caller's token and rate limit, and writes the service's answer or error as JSON.
#pragma once

#include <functional>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

#include "services/lobby/lobby_service.h"
#include "services/lobby/rate_limiter.h"

namespace services::lobby {

class LobbyHttpApi {
 public:
  LobbyHttpApi(LobbyService& service, const Clock& clock);

  void Register(httplib::Server& server);

 private:
  struct Call {
    const httplib::Request& request;
    const nlohmann::json& body;
    const std::string& playerId;  // empty on the calls made before sign-in
  };
  struct Reply {
    int status = 200;
    nlohmann::json body;  // null for no body
  };
  using Handler = std::function<Result<Reply>(const Call&)>;
  using Method = httplib::Server& (httplib::Server::*)(const std::string&, httplib::Server::Handler);

  void Route(httplib::Server& server, Method method, const std::string& pattern, bool signedIn, Handler handler);
  void Serve(const httplib::Request& request, httplib::Response& response, bool signedIn, const Handler& handler);
  Result<std::string> Caller(const httplib::Request& request);
  void RegisterAccess(httplib::Server& server);
  void RegisterRelay(httplib::Server& server);
  void RegisterLobbies(httplib::Server& server);
  void RegisterLobbyMembers(httplib::Server& server);
  Result<Reply> LobbyReply(const Result<Lobby>& lobby, const std::string& playerId, int status = 200) const;

  LobbyService& service_;
  RateLimiter limiter_;
};

}  // namespace services::lobby
