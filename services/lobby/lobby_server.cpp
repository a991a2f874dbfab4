#include "services/lobby/lobby_server.h"

#include "services/lobby/service_log.h"

namespace services::lobby {
namespace {

// How long the relay thread waits for traffic before it looks at expiry and its stop flag again.
constexpr int kRelayPollMillis = 2;
constexpr Millis kExpiryInterval{1000};

}  // namespace

LobbyServer::LobbyServer(LobbyServerConfig config, const Clock& clock)
    : config_(std::move(config)),
      service_(store_, clock, config_.limits, config_.environments),
      api_(service_, clock),
      relay_(service_, clock) {
  api_.Register(http_);
}

LobbyServer::~LobbyServer() { Stop(); }

bool LobbyServer::Start() {
  if (!relay_.Start(config_.host, config_.relayPort)) return false;
  service_.SetRelayEndpoint({config_.host, relay_.Port()});
  httpPort_ = config_.httpPort == 0 ? http_.bind_to_any_port(config_.host)
                                    : (http_.bind_to_port(config_.host, config_.httpPort) ? config_.httpPort : -1);
  if (httpPort_ <= 0) {
    ServiceLog::Error("Lobby service cannot listen on " + config_.host + ":" + std::to_string(config_.httpPort));
    relay_.Shutdown();
    return false;
  }
  running_ = true;
  httpThread_ = std::thread([this] { http_.listen_after_bind(); });
  WaitUntilListening();
  relayThread_ = std::thread([this] { RunRelay(); });
  ServiceLog::Info("Lobby service on http://" + config_.host + ":" + std::to_string(httpPort_) + "/v1, relay on udp " +
                   config_.host + ":" + std::to_string(relay_.Port()));
  return true;
}

void LobbyServer::Stop() {
  if (!running_.exchange(false)) return;
  http_.stop();
  if (httpThread_.joinable()) httpThread_.join();
  if (relayThread_.joinable()) relayThread_.join();
  relay_.Shutdown();
  ServiceLog::Info("Lobby service stopped");
}

// A stop that comes before the accept loop has begun would be lost, so Start returns only once it runs.
void LobbyServer::WaitUntilListening() {
  for (int waited = 0; !http_.is_running() && waited < 5000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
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
