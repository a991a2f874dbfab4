// Test support: a UDP forwarder on 127.0.0.1 that stands between clients and a host and treats
// every datagram, each way, like a bad mobile link: it drops some and delays the rest by a random
// time, so that they also arrive out of order. Clients connect to Port(); each client gets its own
// socket towards the host, so the host still tells them apart. The drops and delays come from a
// seeded random source; the forwarder runs on a thread of its own until it is destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform {

class LossyLink {
 public:
  struct Settings {
    double loss = 0.2;  // share of datagrams dropped, each way
    int minDelayMs = 50;
    int maxDelayMs = 150;
    std::uint32_t seed = 1;
  };

  LossyLink(std::uint16_t hostPort, Settings settings)
      : settings_(settings), random_(settings.seed), listen_(OpenSocket()) {
    host_.sin_family = AF_INET;
    host_.sin_port = htons(hostPort);
    host_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    thread_ = std::thread([this] { Run(); });
  }
  ~LossyLink() {
    stop_ = true;
    thread_.join();
    for (const Route& route : routes_) close(route.upstream);
    close(listen_);
  }
  LossyLink(const LossyLink&) = delete;
  LossyLink& operator=(const LossyLink&) = delete;

  std::uint16_t Port() const {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
  }
  std::uint64_t Forwarded() const { return forwarded_; }
  std::uint64_t Dropped() const { return dropped_; }

 private:
  using Clock = std::chrono::steady_clock;

  struct Route {
    sockaddr_in client;
    int upstream;  // the socket this client's datagrams reach the host from
  };
  struct Pending {
    Clock::time_point due;
    int socket;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
  };

  static int OpenSocket() {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      throw std::runtime_error("the lossy link cannot open a UDP socket");
    }
    return s;
  }

  void Run() {
    while (!stop_) {
      std::vector<pollfd> watched{{listen_, POLLIN, 0}};
      for (const Route& route : routes_) watched.push_back({route.upstream, POLLIN, 0});
      poll(watched.data(), watched.size(), 1);
      ReceiveFromClients();
      for (const Route& route : routes_) ReceiveFromHost(route);
      SendDue();
    }
  }

  void ReceiveFromClients() {
    std::vector<std::uint8_t> buffer(65536);
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    for (ssize_t n; (n = recvfrom(listen_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                  &length)) >= 0;
         length = sizeof(from)) {
      Schedule(RouteOf(from).upstream, host_, {buffer.begin(), buffer.begin() + n});
    }
  }

  void ReceiveFromHost(const Route& route) {
    std::vector<std::uint8_t> buffer(65536);
    for (ssize_t n; (n = recv(route.upstream, buffer.data(), buffer.size(), 0)) >= 0;) {
      Schedule(listen_, route.client, {buffer.begin(), buffer.begin() + n});
    }
  }

  const Route& RouteOf(const sockaddr_in& client) {
    for (const Route& route : routes_) {
      if (route.client.sin_port == client.sin_port && route.client.sin_addr.s_addr == client.sin_addr.s_addr) {
        return route;
      }
    }
    routes_.push_back({client, OpenSocket()});
    return routes_.back();
  }

  void Schedule(int socket, const sockaddr_in& to, std::vector<std::uint8_t> bytes) {
    if (std::uniform_real_distribution<double>(0, 1)(random_) < settings_.loss) {
      ++dropped_;
      return;
    }
    const int delay = std::uniform_int_distribution<int>(settings_.minDelayMs, settings_.maxDelayMs)(random_);
    pending_.push_back({Clock::now() + std::chrono::milliseconds(delay), socket, to, std::move(bytes)});
  }

  void SendDue() {
    const Clock::time_point now = Clock::now();
    std::erase_if(pending_, [&](const Pending& p) {
      if (p.due > now) return false;
      sendto(p.socket, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof(p.to));
      ++forwarded_;
      return true;
    });
  }

  Settings settings_;
  std::mt19937 random_;
  int listen_;
  sockaddr_in host_{};
  std::vector<Route> routes_;  // touched by the forwarding thread only, once it runs
  std::vector<Pending> pending_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> forwarded_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::thread thread_;
};

}  // namespace platform
