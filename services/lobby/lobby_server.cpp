/*
 * Ties the HTTP API and the relay to one service. HTTP requests go to the API, while a separate
 * thread polls the relay and calls for expiry about once a second. Start brings up the relay
 * before HTTP and undoes it if HTTP fails; Stop clears the flag that keeps the relay loop going.
 */
#include "services/lobby/lobby_server.h"

#include "services/lobby/service_log.h"

namespace services::lobby {
namespace {

// How long the relay thread waits for traffic before it looks at expiry and its stop flag again.
constexpr int kRelayPollMillis = 2;
constexpr Millis kExpiryInterval{1000};

// Filled by position, so the order here must follow the fields of HttpServerLimits.
HttpServerLimits HttpLimits(const LobbyLimits& limits) {
  return {limits.maxBodyBytes, limits.maxConnections, limits.maxConnectionsPerAddress, limits.connectionIdleSeconds,
          limits.httpWorkers};
}

}  // namespace

LobbyServer::LobbyServer(LobbyServerConfig config, const Clock& clock)
    : config_(std::move(config)),
      service_(store_, clock, config_.limits, config_.environments),
      api_(service_, clock),
      http_(HttpLimits(config_.limits),
            [this](const HttpRequest& request) {
              HttpResponse response = api_.Serve(request);
              if (config_.beforeAnswer) config_.beforeAnswer(request, response);
              return response;
            },
            LobbyHttpApi::TooLarge()),
      relay_(service_, clock) {}

LobbyServer::~LobbyServer() { Stop(); }

bool LobbyServer::Start() {
  if (!relay_.Start(config_.host, config_.relayPort)) return false;
  // The relay's real port is known only once it has started, and is set before HTTP opens so that
  // no request is answered without it.
  service_.SetRelayEndpoint({config_.host, relay_.Port()});
  if (!http_.Start(config_.host, config_.httpPort)) {
    ServiceLog::Error("Lobby service cannot listen on " + config_.host + ":" + std::to_string(config_.httpPort) +
                      " (is the port taken, or the address not this machine's?)");
    relay_.Shutdown();
    return false;
  }
  // Set before the thread starts, or its loop could see false and end at once.
  running_ = true;
  relayThread_ = std::thread([this] { RunRelay(); });
  ServiceLog::Info("Lobby service on http://" + config_.host + ":" + std::to_string(http_.Port()) + "/v1, relay on udp " +
                   config_.host + ":" + std::to_string(relay_.Port()));
  return true;
}

void LobbyServer::Stop() {
  // The exchange lets one caller through per start, so the destructor does nothing after an
  // explicit Stop or a failed Start.
  if (!running_.exchange(false)) return;
  http_.Stop();
  // Joined before Shutdown, so the relay is not closed under a running Poll.
  if (relayThread_.joinable()) relayThread_.join();
  relay_.Shutdown();
  ServiceLog::Info("Lobby service stopped");
}

void LobbyServer::RunRelay() {
  auto lastExpiry = std::chrono::steady_clock::now();
  while (running_) {
    relay_.Poll(kRelayPollMillis);
    auto now = std::chrono::steady_clock::now();
    if (now - lastExpiry >= kExpiryInterval) {
      lastExpiry = now;
      service_.ExpireStale();
    }
  }
}

}  // namespace services::lobby
