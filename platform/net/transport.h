// What the network manager sends packets through: in-memory loopback (tests), ENet over UDP
// directly or through the lobby service's relay. One reliable ordered channel and one unreliable
// channel per connection.
// Everything runs on the main thread: Poll hands over what arrived since the last call.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

using ConnectionId = std::uint32_t;

enum class NetChannel : std::uint8_t { Reliable = 0, Unreliable = 1 };

struct TransportEvent {
  enum class Type { Connected, Disconnected, Data };
  Type type = Type::Data;
  ConnectionId connection = 0;
  NetChannel channel = NetChannel::Reliable;
  std::vector<std::uint8_t> data;
};

class Transport {
 public:
  virtual ~Transport() = default;

  // False (with a log line) when the address cannot be used.
  virtual bool StartServer() = 0;
  // The server appears as a Connected event, or a Disconnected one when it cannot be reached.
  virtual bool StartClient() = 0;
  virtual void Send(ConnectionId connection, NetChannel channel, std::vector<std::uint8_t>&& packet) = 0;
  // Closes one connection after what was already sent to it; the other side sees Disconnected,
  // this side sees nothing more of it.
  virtual void Disconnect(ConnectionId connection) = 0;
  virtual bool Poll(TransportEvent& event) = 0;
  virtual void Flush() = 0;
  // Closes every connection, still delivering what was sent before.
  virtual void Close() = 0;
  // Closed and with nothing left to hand over or send: safe to destroy.
  virtual bool Idle() const = 0;
};

}  // namespace platform
