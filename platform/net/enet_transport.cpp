/*
 * Runs one ENet host as server or client and turns its events into TransportEvents that Poll hands
 * out one at a time. peers_ leads from an id to its peer for sending, and peer->data leads back
 * from a peer to its id for incoming events. A null peer->data marks a connection as over, so its
 * remaining data and disconnect events are dropped. After Close, Poll has to keep servicing the
 * host until Idle is true.
 */
#include "platform/net/enet_transport.h"

#include <enet/enet.h>

#include "platform/base/log.h"
#include "platform/net/enet_common.h"

namespace platform {
namespace {

ConnectionId IdOf(const ENetPeer* peer) {
  return static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

}  // namespace

EnetTransport::EnetTransport(std::string address, std::uint16_t port) : address_(std::move(address)), port_(port) {}

EnetTransport::~EnetTransport() {
  if (host_) enet_host_destroy(host_);
}

bool EnetTransport::CreateHost(bool server) {
  if (!EnsureEnet()) {
    Log::Error("ENet could not be initialised");
    return false;
  }
  ENetAddress address{};
  // Accepts a numeric address only; no name is looked up.
  if (enet_address_set_host_ip(&address, address_.c_str()) != 0) {
    Log::Error("Not a usable network address: \"" + address_ + "\"");
    return false;
  }
  address.port = port_;
  // A client passes no address, so the system picks its local port, and it needs room for just one
  // peer.
  host_ = enet_host_create(server ? &address : nullptr, server ? kMaxConnections : 1, kEnetChannels, 0, 0);
  if (!host_) {
    Log::Error("Cannot open a UDP socket on " + address_ + ":" + std::to_string(port_));
    return false;
  }
  if (server) {
    ENetAddress bound{};
    // With port 0 the system chooses one, so the real port is read back.
    if (enet_socket_get_address(host_->socket, &bound) == 0) port_ = bound.port;
    return true;
  }
  ENetPeer* peer = enet_host_connect(host_, &address, kEnetChannels, 0);
  if (!peer) {
    Log::Error("Cannot start a connection to " + address_ + ":" + std::to_string(port_));
    return false;
  }
  // The client's peer gets its id before the handshake ends. Success here means the attempt has
  // begun; Poll reports the connection itself.
  Adopt(peer);
  return true;
}

bool EnetTransport::StartServer() { return CreateHost(true); }
bool EnetTransport::StartClient() { return CreateHost(false); }

ConnectionId EnetTransport::Adopt(ENetPeer* peer) {
  const ConnectionId id = nextId_++;
  peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  peers_[id] = peer;
  return id;
}

void EnetTransport::Send(ConnectionId connection, NetChannel channel, std::vector<std::uint8_t>&& packet) {
  auto it = peers_.find(connection);
  if (it != peers_.end() && !closing_) EnetSend(it->second, channel, packet);
}

void EnetTransport::Disconnect(ConnectionId connection) {
  auto it = peers_.find(connection);
  if (it == peers_.end()) return;
  // Lets packets already queued go out before the connection ends.
  enet_peer_disconnect_later(it->second, 0);
  it->second->data = nullptr;  // its own disconnect event is not reported
  peers_.erase(it);
}

bool EnetTransport::Poll(TransportEvent& out) {
  // Events that produce nothing to report are passed over until one does or ENet has no more; the
  // zero timeout keeps this from blocking.
  while (pending_.empty() && host_) {
    ENetEvent event{};
    if (enet_host_service(host_, &event, 0) <= 0) break;
    if (event.type == ENET_EVENT_TYPE_CONNECT) {
      // The client's own peer was adopted when connecting, while a peer arriving at a server has
      // no id yet.
      const bool known = event.peer->data && peers_.count(IdOf(event.peer));
      const ConnectionId id = known ? IdOf(event.peer) : Adopt(event.peer);
      if (!closing_) pending_.push_back({TransportEvent::Type::Connected, id, NetChannel::Reliable, {}});
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      if (event.peer->data) {
        const ConnectionId id = IdOf(event.peer);
        peers_.erase(id);
        event.peer->data = nullptr;  // ENet reuses the slot for a later connection
        pending_.push_back({TransportEvent::Type::Disconnected, id, NetChannel::Reliable, {}});
      }
    } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      if (event.peer->data && !closing_) {
        TransportEvent data{TransportEvent::Type::Data, IdOf(event.peer), EnetChannel(event.channelID), {}};
        data.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
        pending_.push_back(std::move(data));
      }
      // A received packet belongs to the receiver, so it is freed even when its data was ignored.
      enet_packet_destroy(event.packet);
    }
  }
  if (pending_.empty()) return false;
  out = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

void EnetTransport::Flush() {
  if (host_) enet_host_flush(host_);
}

// Each Disconnect erases its entry, which ends the loop. The flush sends what is due without
// waiting for the next Poll.
void EnetTransport::Close() {
  while (!peers_.empty()) Disconnect(peers_.begin()->first);
  closing_ = true;
  Flush();
}

bool EnetTransport::Idle() const { return EnetHostIdle(host_); }

std::uint64_t EnetTransport::WireBytesSent() const { return host_ ? host_->totalSentData : 0; }

}  // namespace platform
