// The whole service in one object: the HTTP API and the relay, each on its own thread, over one
// in-memory store. The executable, the tests and the benchmarks all run it this way.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "services/lobby/http_server.h"
#include "services/lobby/lobby_http_api.h"
#include "services/lobby/lobby_service.h"
#include "services/lobby/memory_lobby_store.h"
#include "services/lobby/relay_server.h"

namespace services::lobby {

struct LobbyServerConfig {
  std::string host = "127.0.0.1";
  int httpPort = 7780;  // 0 picks a free port
  int relayPort = 7781;  // 0 picks a free port
  LobbyLimits limits;
  std::vector<std::string> environments{"production"};
  // Tests: called on the serving thread with each request and its answer before the answer is sent;
  // it may wait, to hold an answer until the test lets it go.
  std::function<void(const HttpRequest&, const HttpResponse&)> beforeAnswer;
};

class LobbyServer {
 public:
  LobbyServer(LobbyServerConfig config, const Clock& clock);
  ~LobbyServer();
  LobbyServer(const LobbyServer&) = delete;
  LobbyServer& operator=(const LobbyServer&) = delete;

  // False, with an error line, when a port cannot be bound (taken by another process, say).
  bool Start();
  void Stop();

  int HttpPort() const { return http_.Port(); }
  int RelayPort() const { return relay_.Port(); }
  LobbyService& Service() { return service_; }
  // Read-only from other threads: its counters are atomic.
  const RelayServer& Relay() const { return relay_; }

 private:
  void RunRelay();

  LobbyServerConfig config_;
  MemoryLobbyStore store_;
  LobbyService service_;
  LobbyHttpApi api_;
  HttpServer http_;
  RelayServer relay_;
  std::thread relayThread_;
  std::atomic<bool> running_{false};
};

}  // namespace services::lobby
