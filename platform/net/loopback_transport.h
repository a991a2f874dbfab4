// Several peers of one process talking through a LoopbackNetwork: packets are queued for the
// receiving transport in order and handed over by its next Poll. Nothing is ever lost.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "platform/net/loopback_network.h"
#include "platform/net/transport.h"

namespace platform {

class LoopbackTransport : public Transport {
 public:
  LoopbackTransport(LoopbackNetwork& network, std::string address);
  ~LoopbackTransport() override;

  bool StartServer() override;
  bool StartClient() override;
  void Send(ConnectionId connection, NetChannel channel, std::vector<std::uint8_t>&& packet) override;
  void Disconnect(ConnectionId connection) override;
  bool Poll(TransportEvent& event) override;
  void Flush() override {}
  void Close() override;
  bool Idle() const override { return links_.empty(); }

  // Bytes handed to Send, for measurements.
  std::size_t BytesSent() const { return bytesSent_; }

 private:
  struct Link {
    LoopbackTransport* peer;
    ConnectionId theirId;
  };

  ConnectionId Accept(LoopbackTransport& client, ConnectionId clientsId);
  void Deliver(TransportEvent&& event) { inbox_.push_back(std::move(event)); }
  // The other side closed `connection`.
  void Lost(ConnectionId connection);

  LoopbackNetwork& network_;
  std::string address_;
  bool listening_ = false;
  ConnectionId nextId_ = 1;
  std::map<ConnectionId, Link> links_;
  std::deque<TransportEvent> inbox_;
  std::size_t bytesSent_ = 0;
};

}  // namespace platform
