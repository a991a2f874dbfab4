// Test helper: calls the running service's HTTP API on loopback as a game client would.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

#include "services/lobby/lobby_server.h"

namespace services::lobby {

// A service on free loopback ports whose rate limit never gets in a test's way.
inline LobbyServerConfig LoopbackTestConfig() {
  LobbyServerConfig config;
  config.httpPort = 0;
  config.relayPort = 0;
  config.limits.requestBurst = 1e9;
  return config;
}

struct ApiAnswer {
  int status = 0;
  nlohmann::json body;  // null when the answer had none or it was not JSON
};

struct SignedIn {
  std::string id;
  std::string token;
};

class TestApi {
 public:
  explicit TestApi(int port) : client_("127.0.0.1", port) { client_.set_read_timeout(5, 0); }

  ApiAnswer Send(const std::string& method, const std::string& path, const std::string& token = {},
                 const std::string& body = {}) {
    httplib::Request request;
    request.method = method;
    request.path = path;
    if (!token.empty()) request.headers.emplace("Authorization", "Bearer " + token);
    if (!body.empty()) {
      request.body = body;
      request.headers.emplace("Content-Type", "application/json");
    }
    auto result = client_.send(request);
    if (!result) return {};
    auto answer = nlohmann::json::parse(result->body, nullptr, false);
    return {result->status, answer.is_discarded() ? nlohmann::json() : answer};
  }

  ApiAnswer Send(const std::string& method, const std::string& path, const std::string& token,
                 const nlohmann::json& body) {
    return Send(method, path, token, body.dump());
  }

  SignedIn SignIn() {
    auto answer = Send("POST", "/v1/auth/anonymous");
    if (answer.status != 200) return {};
    return {answer.body.value("playerId", ""), answer.body.value("token", "")};
  }

 private:
  httplib::Client client_;
};

}  // namespace services::lobby
