// The lobby and relay service: rubble-lobby [--port P] [--relay-port R] [--host 127.0.0.1]
// (HTTP on 7780 and the relay on 7781 unless told otherwise; port 0 picks a free one, and the
// line that says the service is up names the ports it took).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "services/lobby/lobby_server.h"
#include "services/lobby/service_log.h"
#include "services/lobby/system_clock.h"

namespace {

using services::lobby::ServiceLog;

constexpr const char* kUsage =
    "usage: rubble-lobby [--port P] [--relay-port R] [--host ADDRESS]\n"
    "  --port P        the HTTP port of the lobby service (7780)\n"
    "  --relay-port R  the UDP port of the relay (7781)\n"
    "  --host ADDRESS  the address both listen on (127.0.0.1)\n";

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

std::optional<int> ParsePort(std::string_view text) {
  int port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) return std::nullopt;
  return port;
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// False, with a line saying why, when the arguments are not understood.
bool ParseArguments(int argc, char** argv, services::lobby::LobbyServerConfig& config) {
  for (int i = 1; i < argc; ++i) {
    std::string_view name = argv[i];
    if (i + 1 >= argc) {
      ServiceLog::Error("Missing value after " + std::string(name));
      return false;
    }
    std::string_view value = argv[++i];
    if (name == "--host") {
      config.host = value;
      continue;
    }
    auto port = ParsePort(value);
    if (!port || (name != "--port" && name != "--relay-port")) {
      ServiceLog::Error("Unknown option or bad port: " + std::string(name) + " " + std::string(value));
      return false;
    }
    (name == "--port" ? config.httpPort : config.relayPort) = *port;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  services::lobby::LobbyServerConfig config;
  if (!ParseArguments(argc, argv, config)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  services::lobby::SystemClock clock;
  services::lobby::LobbyServer server(config, clock);
  if (!server.Start()) return 1;
  while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ServiceLog::Info("Stopping on signal");
  server.Stop();
  return 0;
}
