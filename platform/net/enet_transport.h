// ENet over UDP, directly between peers: channel 0 reliable and ordered, channel 1 unreliable.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "platform/net/transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace platform {

class EnetTransport : public Transport {
 public:
  static constexpr std::size_t kMaxConnections = 16;

  // The server listens on `port` (0: any free port, see Port()); the client connects to address:port.
  EnetTransport(std::string address, std::uint16_t port);
  ~EnetTransport() override;

  bool StartServer() override;
  bool StartClient() override;
  void Send(ConnectionId connection, NetChannel channel, std::vector<std::uint8_t>&& packet) override;
  void Disconnect(ConnectionId connection) override;
  bool Poll(TransportEvent& event) override;
  void Flush() override;
  void Close() override;
  bool Idle() const override;

  // The port actually bound once the server has started.
  std::uint16_t Port() const { return port_; }
  // Bytes ENet put on the wire, headers and acknowledgements included.
  std::uint64_t WireBytesSent() const;

 private:
  bool CreateHost(bool server);
  ConnectionId Adopt(_ENetPeer* peer);

  std::string address_;
  std::uint16_t port_;
  _ENetHost* host_ = nullptr;
  ConnectionId nextId_ = 1;
  std::unordered_map<ConnectionId, _ENetPeer*> peers_;
  std::deque<TransportEvent> pending_;
  bool closing_ = false;
};

}  // namespace platform
