/*
 * Joins transports of one process by having each side keep a link to its peer and the id that peer
 * uses for the connection. Sending puts an event straight into the peer's inbox, and Poll takes
 * events out from the front. Disconnecting removes the link on both sides, but only the other side
 * gets an event for it.
 */
#include "platform/net/loopback_transport.h"

#include "platform/base/log.h"

namespace platform {

LoopbackTransport::LoopbackTransport(LoopbackNetwork& network, std::string address)
    : network_(network), address_(std::move(address)) {}

LoopbackTransport::~LoopbackTransport() { Close(); }

bool LoopbackTransport::StartServer() {
  if (!network_.AddServer(address_, *this)) {
    Log::Error("Loopback address \"" + address_ + "\" is already in use");
    return false;
  }
  listening_ = true;
  return true;
}

bool LoopbackTransport::StartClient() {
  LoopbackTransport* server = network_.FindServer(address_);
  // Each transport numbers its own connections: two clients may both use 1 while the server knows
  // them as 1 and 2, so a link has to store theirId.
  const ConnectionId mine = nextId_++;
  if (!server) {
    // A missing server is reported through Poll, not through the return value.
    Deliver({TransportEvent::Type::Disconnected, mine, NetChannel::Reliable, {}});
    return true;
  }
  links_[mine] = Link{server, server->Accept(*this, mine)};
  Deliver({TransportEvent::Type::Connected, mine, NetChannel::Reliable, {}});
  return true;
}

ConnectionId LoopbackTransport::Accept(LoopbackTransport& client, ConnectionId clientsId) {
  const ConnectionId mine = nextId_++;
  links_[mine] = Link{&client, clientsId};
  Deliver({TransportEvent::Type::Connected, mine, NetChannel::Reliable, {}});
  return mine;
}

void LoopbackTransport::Send(ConnectionId connection, NetChannel channel, std::vector<std::uint8_t>&& packet) {
  auto it = links_.find(connection);
  if (it == links_.end()) return;
  // The size must be read before the packet is moved away.
  bytesSent_ += packet.size();
  it->second.peer->Deliver({TransportEvent::Type::Data, it->second.theirId, channel, std::move(packet)});
}

void LoopbackTransport::Disconnect(ConnectionId connection) {
  auto it = links_.find(connection);
  if (it == links_.end()) return;
  it->second.peer->Lost(it->second.theirId);
  links_.erase(it);
}

void LoopbackTransport::Lost(ConnectionId connection) {
  // Erasing first makes a repeated notice for the same connection do nothing.
  if (links_.erase(connection) > 0) Deliver({TransportEvent::Type::Disconnected, connection, NetChannel::Reliable, {}});
}

bool LoopbackTransport::Poll(TransportEvent& event) {
  if (inbox_.empty()) return false;
  event = std::move(inbox_.front());
  inbox_.pop_front();
  return true;
}

void LoopbackTransport::Close() {
  while (!links_.empty()) Disconnect(links_.begin()->first);
  if (listening_) network_.RemoveServer(*this);
  listening_ = false;
}

}  // namespace platform
