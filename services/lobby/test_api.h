// Test helper: calls the running service's HTTP API on loopback as a game client would.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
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

// The loopback address the well-behaved clients use, and the second one hostile tests come from,
// so that the per-address caps meet only the hostile side.
inline constexpr const char* kGoodAddress = "127.0.0.1";
inline constexpr const char* kHostileAddress = "127.0.0.2";

class TestApi {
 public:
  // `from` is the local address the client's connections are bound to.
  explicit TestApi(int port, std::string from = kGoodAddress) : client_("127.0.0.1", port) {
    client_.set_read_timeout(5, 0);
    client_.set_socket_options([from](socket_t sock) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      inet_pton(AF_INET, from.c_str(), &local.sin_addr);
      bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    });
  }

  ApiAnswer Send(const std::string& method, const std::string& path, const std::string& token = {},
                 const std::string& body = {}) {
    httplib::Request request;
    request.method = method;
    request.path = path;
    if (!token.empty()) request.headers.emplace("Authorization", "Bearer " + token);
    if (!body.empty()) {
      request.body = body;
      request.headers.emplace("Content-Type", contentType_);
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

  void SetContentType(std::string type) { contentType_ = std::move(type); }

  SignedIn SignIn() {
    auto answer = Send("POST", "/v1/auth/anonymous");
    if (answer.status != 200) return {};
    return {answer.body.value("playerId", ""), answer.body.value("token", "")};
  }

 private:
  httplib::Client client_;
  std::string contentType_ = "application/json";
};

}  // namespace services::lobby
