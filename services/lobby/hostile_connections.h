// Test helper: raw TCP connections to the service from the hostile loopback address, each held in
// one of the ways a slow or idle client holds a server, with every wait bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "services/lobby/test_api.h"

namespace services::lobby {

enum class Holding {
  SlowHeader,  // the request line and headers, a byte at a time
  SlowBody,    // complete headers, then the declared body a byte at a time
  IdleKeepAlive,  // one complete request answered, then nothing
  Stalled,     // half a request line, then nothing
  Raw,         // nothing yet: the test writes the request
};

struct RawAnswer {
  int status = 0;
  std::string head;  // the status line and headers
  nlohmann::json body;  // null when it was not JSON
};

class HostileConnection {
 public:
  HostileConnection(int port, Holding holding, const char* from = kHostileAddress) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    connected_ = bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0 &&
                 connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) == 0;
    if (!connected_) return;
    switch (holding) {
      case Holding::SlowHeader: pending_ = "POST /v1/lobbies/query HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(64, 'a'); break;
      case Holding::SlowBody: Write("POST /v1/init HTTP/1.1\r\nHost: x\r\nContent-Length: 4000\r\n\r\n"); pending_ = std::string(4000, ' '); break;
      case Holding::IdleKeepAlive: Write("POST /v1/init HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}"); break;
      case Holding::Stalled: Write("POST /v1/lob"); break;
      case Holding::Raw: break;
    }
  }
  ~HostileConnection() {
    if (fd_ >= 0) close(fd_);
  }
  HostileConnection(const HostileConnection&) = delete;
  HostileConnection& operator=(const HostileConnection&) = delete;

  bool Connected() const { return connected_; }

  // Sends the next byte of a slow request.
  void Trickle() {
    if (pending_.empty()) return;
    Write(pending_.substr(0, 1));
    pending_.erase(0, 1);
  }

  // Sends the rest of a request and reads the answer until the service closes the connection.
  RawAnswer Exchange(const std::string& rest) {
    Write(rest);
    std::string text;
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    RawAnswer answer;
    std::size_t split = text.find("\r\n\r\n");
    answer.head = text.substr(0, split);
    if (text.size() > 12) answer.status = std::atoi(text.substr(9, 3).c_str());
    if (split != std::string::npos) answer.body = nlohmann::json::parse(text.substr(split + 4), nullptr, false);
    if (answer.body.is_discarded()) answer.body = nullptr;
    return answer;
  }

  // True when the service closed the connection within the wait (any answer read on the way).
  bool ClosedWithin(std::chrono::milliseconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
      if (got <= 0) return true;
    }
    return false;
  }

 private:
  void Write(const std::string& text) { (void)send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

  int fd_ = -1;
  bool connected_ = false;
  std::string pending_;
};

// Opens `count` connections held the same way.
inline std::vector<std::unique_ptr<HostileConnection>> OpenHostile(int port, Holding holding, int count) {
  std::vector<std::unique_ptr<HostileConnection>> connections;
  for (int i = 0; i < count; ++i) connections.push_back(std::make_unique<HostileConnection>(port, holding));
  return connections;
}

// Sends `request` as it stands from the well-behaved address and reads the answer to the end; the
// request should ask for "Connection: close".
inline RawAnswer RawRequest(int port, const std::string& request) {
  HostileConnection connection(port, Holding::Raw, kGoodAddress);
  return connection.Exchange(request);
}

}  // namespace services::lobby
