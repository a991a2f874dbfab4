// The transport through the lobby service's relay: one ENet connection to the relay, bound with
// this peer's allocation, carrying the framework's packets in the relay's frames. The host's side
// turns the relay's client ids into connections of its own.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/net/relay_frames.h"
#include "platform/net/transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace platform {

// One peer's relay allocation, as the lobby service handed it out.
struct RelayServerData {
  std::string address;  // the relay's IPv4 address
  std::uint16_t port = 0;
  std::vector<std::uint8_t> allocationIdBytes;
  std::vector<std::uint8_t> key;
  std::vector<std::uint8_t> connectionData;
  std::vector<std::uint8_t> hostConnectionData;  // a client's only: names the host it joins
};

class RelayTransport : public Transport {
 public:
  // The connection a client's events and sends name for the host.
  static constexpr ConnectionId kHostConnection = 1;

  explicit RelayTransport(RelayServerData data);
  ~RelayTransport() override;

  bool StartServer() override;
  bool StartClient() override;
  void Send(ConnectionId connection, NetChannel channel, std::vector<std::uint8_t>&& packet) override;
  void Disconnect(ConnectionId connection) override;
  bool Poll(TransportEvent& event) override;
  void Flush() override;
  void Close() override;
  bool Idle() const override;

  // The relay accepted this peer's allocation; a client can bind only once its host has.
  bool Bound() const { return bound_; }

 private:
  bool Connect(bool host);
  void Receive(std::uint8_t channel, std::span<const std::uint8_t> bytes);
  void ReceiveAsHost(const RelayFrame& frame, NetChannel channel);
  void ReceiveAsClient(const RelayFrame& frame, NetChannel channel);
  void Accepted();
  void Refused(std::span<const std::uint8_t> reason);
  void RelayLost(std::uint32_t reason);
  // The connection of a relay client id, made on the first frame that names it; 0 once it ended.
  ConnectionId ConnectionOf(std::uint32_t relayId);
  void ClientEnded(std::uint32_t relayId);
  void Push(TransportEvent::Type type, ConnectionId connection, NetChannel channel = NetChannel::Reliable,
            std::vector<std::uint8_t> data = {});

  RelayServerData data_;
  bool host_ = false;
  _ENetHost* enet_ = nullptr;
  _ENetPeer* relay_ = nullptr;
  bool bound_ = false;
  bool closing_ = false;
  ConnectionId nextId_ = 1;
  std::unordered_map<std::uint32_t, ConnectionId> connections_;
  std::unordered_map<ConnectionId, std::uint32_t> relayIds_;
  // The relay never reuses a client id while the host stays, so frames naming these are stale.
  std::unordered_set<std::uint32_t> ended_;
  std::deque<TransportEvent> pending_;
};

}  // namespace platform
