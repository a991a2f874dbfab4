/*
 * Carries a session's packets through a relay over one ENet connection, with host and client
 * sharing the code and parting ways where frames differ. Connect opens the link; everything after
 * that runs inside Poll, which sends the bind once the link is up, turns frames into events in
 * pending_ and hands those out one per call. bound_ holds traffic back until the relay accepts the
 * bind, and closing_ silences the transport once it has ended. On the host, connections_ and
 * relayIds_ mirror each other and must change together.
 */
#include "platform/net/relay_transport.h"

#include <enet/enet.h>

#include <string_view>

#include "platform/base/log.h"
#include "platform/net/enet_common.h"

namespace platform {
namespace {

// The reasons the relay gives in the data of its disconnects.
std::string_view ReasonText(std::uint32_t reason) {
  switch (static_cast<RelayDisconnect>(reason)) {
    case RelayDisconnect::Refused: return "the relay refused the allocation";
    case RelayDisconnect::HostLeft: return "the host left";
    case RelayDisconnect::Kicked: return "the host kicked this client";
    case RelayDisconnect::BindTimeout: return "no bind in time";
    case RelayDisconnect::ServerStopping: return "the relay is stopping";
    case RelayDisconnect::Busy: return "the relay is busy: too many peers are waiting to bind";
    default: return "the connection ended";
  }
}

}  // namespace

RelayTransport::RelayTransport(RelayServerData data) : data_(std::move(data)) {}

RelayTransport::~RelayTransport() {
  // Destroying the ENet host frees its peer as well, so relay_ needs no release. It sends the
  // relay no notice; for that, Close and then Poll until Idle.
  if (enet_) enet_host_destroy(enet_);
}

bool RelayTransport::StartServer() { return Connect(true); }
bool RelayTransport::StartClient() { return Connect(false); }

bool RelayTransport::Connect(bool host) {
  // enet_ is not cleared again before destruction, so a start after Close is refused too.
  if (enet_) {
    Log::Error("A relay transport starts only once");
    return false;
  }
  // A trial frame, built only to see whether the allocation fits one: a 15-byte id or a 256-byte
  // key is caught here instead of in Poll.
  if (RelayFrames::Bind({data_.allocationIdBytes, data_.key, data_.hostConnectionData}).empty()) {
    Log::Error("The relay allocation is not usable: its id must be 16 bytes, its key and connection data at most 255");
    return false;
  }
  // Without this data a client would send the same bind as a host, whose frame leaves the field
  // empty.
  if (!host && data_.hostConnectionData.empty()) {
    Log::Error("A relay client needs the host's connection data");
    return false;
  }
  ENetAddress address{};
  if (!EnsureEnet() || enet_address_set_host_ip(&address, data_.address.c_str()) != 0) {
    Log::Error("Not a usable relay address: \"" + data_.address + "\"");
    return false;
  }
  address.port = data_.port;
  // The null address makes a host that takes no incoming connections; its single peer slot is for
  // the relay.
  enet_ = enet_host_create(nullptr, 1, kEnetChannels, 0, 0);
  relay_ = enet_ ? enet_host_connect(enet_, &address, kEnetChannels, 0) : nullptr;
  if (!relay_) {
    Log::Error("Cannot start a connection to the relay at " + data_.address + ":" + std::to_string(data_.port));
    return false;
  }
  host_ = host;
  return true;
}

void RelayTransport::Send(ConnectionId connection, NetChannel channel, std::vector<std::uint8_t>&& packet) {
  // Packets sent before the bind is accepted are dropped, not queued.
  if (!bound_ || closing_) return;
  if (!host_) {
    if (connection == kHostConnection) EnetSend(relay_, channel, RelayFrames::ClientData(packet));
    return;
  }
  auto it = relayIds_.find(connection);
  if (it != relayIds_.end()) EnetSend(relay_, channel, RelayFrames::HostData(it->second, packet));
}

// Queues no Disconnected event, since the caller asked for the end. For a client it closes the
// whole transport.
void RelayTransport::Disconnect(ConnectionId connection) {
  if (!relay_ || closing_) return;
  if (!host_) {
    if (connection == kHostConnection) Close();
    return;
  }
  auto it = relayIds_.find(connection);
  if (it == relayIds_.end()) return;
  // Kick travels on the reliable channel behind what was already sent to that client.
  EnetSend(relay_, NetChannel::Reliable, RelayFrames::Kick(it->second));
  // Frames from this client may still be under way; without this entry ConnectionOf would make a
  // new connection for them.
  ended_.insert(it->second);
  connections_.erase(it->second);
  relayIds_.erase(it);
}

bool RelayTransport::Poll(TransportEvent& out) {
  // One ENet event may queue nothing, so the loop goes on, or several events: losing the relay
  // with three clients queues three, and the next two calls return without servicing ENet.
  while (pending_.empty() && enet_) {
    ENetEvent event{};
    if (enet_host_service(enet_, &event, 0) <= 0) break;
    if (event.type == ENET_EVENT_TYPE_CONNECT) {
      EnetSend(relay_, NetChannel::Reliable,
               RelayFrames::Bind({data_.allocationIdBytes, data_.key,
                                  host_ ? std::vector<std::uint8_t>{} : data_.hostConnectionData}));
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      RelayLost(event.data);
    } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      // The packet is freed even when ignored after Close. Receive gets a view into it, so the
      // free must come last and Data payloads are copied into their events.
      if (!closing_) Receive(event.channelID, {event.packet->data, event.packet->dataLength});
      enet_packet_destroy(event.packet);
    }
  }
  if (pending_.empty()) return false;
  out = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

void RelayTransport::Receive(std::uint8_t channelId, std::span<const std::uint8_t> bytes) {
  const auto frame = host_ ? RelayFrames::ReadForHost(bytes) : RelayFrames::ReadForClient(bytes);
  if (!frame) {
    Log::Limited(LogLevel::Warning, "relay-frame", "Dropped a malformed frame from the relay");
    return;
  }
  const NetChannel channel = EnetChannel(channelId);
  if (frame->type == RelayFrameType::BindAccepted) {
    Accepted();
  } else if (frame->type == RelayFrameType::BindRefused) {
    Refused(frame->payload);
  } else if (host_) {
    ReceiveAsHost(*frame, channel);
  } else {
    ReceiveAsClient(*frame, channel);
  }
}

void RelayTransport::Accepted() {
  // A repeated acceptance must not give a client a second Connected event.
  if (bound_) return;
  bound_ = true;
  if (!host_) Push(TransportEvent::Type::Connected, kHostConnection);
}

void RelayTransport::Refused(std::span<const std::uint8_t> reason) {
  // The relay's disconnect follows; that reports the lost connection.
  Log::Error("The relay refused this peer: " + std::string(reason.begin(), reason.end()));
}

void RelayTransport::ReceiveAsHost(const RelayFrame& frame, NetChannel channel) {
  if (!bound_) return;
  switch (frame.type) {
    case RelayFrameType::ClientConnected: ConnectionOf(frame.clientId); return;
    case RelayFrameType::ClientDisconnected:
    case RelayFrameType::ClientKicked: ClientEnded(frame.clientId); return;
    case RelayFrameType::Data: {
      const ConnectionId connection = ConnectionOf(frame.clientId);
      // 0 marks an ended client; nextId_ starts at 1, so the two do not clash.
      if (connection != 0) {
        Push(TransportEvent::Type::Data, connection, channel, {frame.payload.begin(), frame.payload.end()});
      }
      return;
    }
    default: return;
  }
}

void RelayTransport::ReceiveAsClient(const RelayFrame& frame, NetChannel channel) {
  if (bound_ && frame.type == RelayFrameType::Data) {
    Push(TransportEvent::Type::Data, kHostConnection, channel, {frame.payload.begin(), frame.payload.end()});
  }
}

ConnectionId RelayTransport::ConnectionOf(std::uint32_t relayId) {
  if (auto it = connections_.find(relayId); it != connections_.end()) return it->second;
  if (ended_.count(relayId)) return 0;
  const ConnectionId connection = nextId_++;
  // If relay id 5 is the first seen, it becomes connection 1 and its Connected event is queued
  // ahead of the data that revealed it.
  connections_[relayId] = connection;
  relayIds_[connection] = relayId;
  Push(TransportEvent::Type::Connected, connection);
  return connection;
}

void RelayTransport::ClientEnded(std::uint32_t relayId) {
  auto it = connections_.find(relayId);
  // Recorded even for an id not seen before, because its data may still arrive on the other
  // channel.
  ended_.insert(relayId);
  if (it == connections_.end()) return;
  Push(TransportEvent::Type::Disconnected, it->second);
  relayIds_.erase(it->second);
  connections_.erase(it);
}

void RelayTransport::RelayLost(std::uint32_t reason) {
  relay_ = nullptr;
  bound_ = false;
  // After this side's own Close the loss is expected, so it is neither logged nor reported.
  if (closing_) return;
  if (host_) {
    Log::Error("Lost the relay connection: " + std::string(ReasonText(reason)));
    for (const auto& [connection, relayId] : relayIds_) Push(TransportEvent::Type::Disconnected, connection);
    relayIds_.clear();
    connections_.clear();
  } else {
    Log::Info("Left the relay: " + std::string(ReasonText(reason)));
    // Sent even if the bind was not accepted, so a client may see Disconnected without Connected.
    Push(TransportEvent::Type::Disconnected, kHostConnection);
  }
  closing_ = true;
}

void RelayTransport::Push(TransportEvent::Type type, ConnectionId connection, NetChannel channel,
                          std::vector<std::uint8_t> data) {
  pending_.push_back({type, connection, channel, std::move(data)});
}

void RelayTransport::Flush() {
  if (enet_) enet_host_flush(enet_);
}

void RelayTransport::Close() {
  if (closing_) return;
  closing_ = true;
  relayIds_.clear();
  connections_.clear();
  // The disconnect waits until queued packets have gone out, so Poll must keep running until Idle.
  // Events already in pending_ are still handed out.
  if (relay_) enet_peer_disconnect_later(relay_, 0);
  Flush();
}

bool RelayTransport::Idle() const { return EnetHostIdle(enet_); }

}  // namespace platform
