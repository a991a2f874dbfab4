/*
 * Poll drives everything: it takes ENet events, hands them to OnConnect, OnReceive and
 * OnDisconnect, drops peers that were slow to bind, and flushes the replies. A peer starts
 * Unbound, and its first packet makes it a Host, a Client or, if refused, Closing. peers_ holds
 * the state of each admitted connection; hostsByAllocation_ and the host and clients fields link
 * the two sides by raw ENetPeer pointers, so a link has to be removed before the peer's entry
 * goes. An allocation taken in Bind is released once, by whichever of Close, OnDisconnect or
 * Shutdown comes first.
 */
#include "services/lobby/relay_server.h"

#include "services/lobby/service_log.h"

namespace services::lobby {
namespace {

using platform::RelayDisconnect;
using platform::RelayFrames;
using platform::RelayFrameType;

constexpr std::size_t kMaxPeers = 1024;
// Counts the whole frame, header included, and a frame of exactly this size still passes.
constexpr std::size_t kMaxPacketBytes = 1 << 20;
// ENet cannot drop a packet it refuses to reassemble: it leaves the fragments unacknowledged until
// the sender times out. So ENet takes whatever a peer with ENet's default limits may send, and the
// relay drops what is over its own cap. Reassembly per peer stays bounded by the waiting-data cap.
constexpr std::size_t kEnetPacketBytes = ENET_HOST_DEFAULT_MAXIMUM_PACKET_SIZE;
constexpr std::size_t kEnetWaitingBytes = 4 * kMaxPacketBytes;
// The flags carried over to the forwarded packet. With neither set, ENet sends it unreliable but
// sequenced.
constexpr std::uint32_t kKeptFlags = ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_UNSEQUENCED;

std::string PeerName(const ENetPeer& peer) {
  // The question mark stays in the name when the address cannot be turned into text.
  char ip[64] = "?";
  enet_address_get_host_ip(&peer.address, ip, sizeof(ip));
  return std::string(ip) + ":" + std::to_string(peer.address.port);
}

bool InitialiseEnet() {
  // The static runs the initialisation once per process, however many servers start, and a failure
  // is remembered too.
  static const bool ok = enet_initialize() == 0;
  return ok;
}

}  // namespace

RelayServer::RelayServer(LobbyService& service, const Clock& clock) : service_(service), clock_(clock) {}

RelayServer::~RelayServer() { Shutdown(); }

bool RelayServer::Start(const std::string& host, int port) {
  ENetAddress address{};
  if (!InitialiseEnet() || enet_address_set_host_ip(&address, host.c_str()) != 0) {
    ServiceLog::Error("Relay cannot use address " + host);
    return false;
  }
  address.port = static_cast<enet_uint16>(port);
  // Allows as many channels as ENet has, so a peer's own request decides its channelCount;
  // forwarding checks that count. The two zeros leave bandwidth unlimited.
  enet_ = enet_host_create(&address, kMaxPeers, ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT, 0, 0);
  if (!enet_) {
    ServiceLog::Error("Relay cannot listen on udp " + host + ":" + std::to_string(port));
    return false;
  }
  enet_->maximumPacketSize = kEnetPacketBytes;
  enet_->maximumWaitingData = kEnetWaitingBytes;
  ENetAddress bound{};
  // Reads the port back from the socket, because with port 0 the system has just chosen one.
  enet_socket_get_address(enet_->socket, &bound);
  port_ = bound.port;
  return true;
}

void RelayServer::Poll(int timeoutMillis) {
  if (!enet_) return;
  ENetEvent event;
  // Only this call waits and reads the socket. The later enet_host_check_events calls just take
  // events already queued, and those beyond the limit stay for the next Poll.
  int waited = enet_host_service(enet_, &event, static_cast<enet_uint32>(timeoutMillis));
  // Bounded so that one flooding peer cannot keep the thread from its other duties.
  for (int handled = 0; waited > 0 && handled < 1024; ++handled) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
      case ENET_EVENT_TYPE_RECEIVE:
        OnReceive(event.peer, event.channelID, *event.packet);
        // The handlers see views into this packet, so they must copy what they want to keep; Send
        // does so when it forwards.
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer); break;
      case ENET_EVENT_TYPE_NONE: break;
    }
    waited = enet_host_check_events(enet_, &event);
  }
  // Runs after the events, so that a bind handled in this round counts before its deadline is
  // checked.
  DropSlowBinders();
  // Sends the replies queued above now instead of at the next service call.
  enet_host_flush(enet_);
}

void RelayServer::Shutdown() {
  // Makes a second call harmless, such as the destructor's after an explicit Shutdown.
  if (!enet_) return;
  for (auto& [peer, state] : peers_) {
    // Peers already closing have an empty id, because Close released their allocation.
    if (!state.allocationId.empty()) service_.ReleaseAllocation(state.allocationId);
    // Raises no disconnect event, so OnDisconnect does not change peers_ during this loop.
    enet_peer_disconnect_now(peer, static_cast<enet_uint32>(RelayDisconnect::ServerStopping));
  }
  peers_.clear();
  hostsByAllocation_.clear();
  enet_host_flush(enet_);
  enet_host_destroy(enet_);
  enet_ = nullptr;
}

// Slots go to peers that bind: a peer over the unbound caps is turned away at once, freeing its slot.
void RelayServer::OnConnect(ENetPeer* peer) {
  // The new peer is not in peers_ yet, so the counts cover the others. With a cap of 8, the eighth
  // peer finds 7 and stays; the ninth finds 8 and is turned away.
  auto [fromAddress, total] = UnboundPeers(peer->address);
  const LobbyLimits& limits = service_.Limits();
  if (fromAddress >= limits.maxUnboundRelayPeersPerAddress || total >= limits.maxUnboundRelayPeers) {
    ServiceLog::Limited(platform::LogLevel::Warning, "relay busy",
                        "Relay turned away " + PeerName(*peer) + ": too many peers waiting to bind");
    // No entry is made for this peer, and this call raises no event for it here.
    enet_peer_disconnect_now(peer, static_cast<enet_uint32>(RelayDisconnect::Busy));
    return;
  }
  PeerState fresh;
  fresh.connectedAt = clock_.Now();
  // ENet reuses its peer slots, so the same pointer can come back for a new connection; assigning
  // replaces whatever state might be under it.
  peers_[peer] = fresh;
}

std::pair<int, int> RelayServer::UnboundPeers(const ENetAddress& from) const {
  int fromAddress = 0;
  int total = 0;
  for (const auto& [peer, state] : peers_) {
    // Tests the flag and not the role: a peer whose bind the service refused still counts until
    // its connection ends, while a bound peer that is closing does not.
    if (state.bound) continue;
    ++total;
    // Compares the address without the port, so many sockets on one machine share a cap. The
    // comparison adds 0 or 1.
    fromAddress += peer->address.host == from.host;
  }
  return {fromAddress, total};
}

void RelayServer::OnReceive(ENetPeer* peer, std::uint8_t channel, const ENetPacket& packet) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  if (packet.dataLength > kMaxPacketBytes) {
    ++oversizeDropped_;
    ServiceLog::Limited(platform::LogLevel::Warning, "relay oversize",
                        "Relay dropped a packet of " + std::to_string(packet.dataLength) + " bytes from " +
                            PeerName(*peer) + ": over the 1 MiB cap");
    return;
  }
  ByteView frame(packet.data, packet.dataLength);
  std::uint32_t flags = packet.flags & kKeptFlags;
  // The role decides how the bytes are read. A peer that is closing may still have packets on the
  // way, and they are ignored.
  switch (it->second.role) {
    case Role::Unbound: Bind(peer, it->second, frame); break;
    case Role::Host: FromHost(it->second, channel, frame, flags); break;
    case Role::Client: FromClient(it->second, channel, frame, flags); break;
    case Role::Closing: break;
  }
}

void RelayServer::OnDisconnect(ENetPeer* peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  PeerState& state = it->second;
  if (state.role == Role::Host) {
    ServiceLog::Info("Relay host " + state.allocationId + " left; disconnecting its clients");
    // The clients' entries stay in peers_ until their own disconnect events. Close clears their
    // host pointer, so those events do not reach back to this host's erased state.
    for (auto& [id, client] : state.clients) Close(client, peers_[client], RelayDisconnect::HostLeft);
    hostsByAllocation_.erase(state.allocationId);
  } else if (state.role == Role::Client && state.host) {
    // Removing the client here, before its entry is erased below, keeps the host's map free of
    // peers that are gone.
    peers_[state.host].clients.erase(state.clientId);
    Notify(state.host, RelayFrameType::ClientDisconnected, state.clientId);
  }
  // Empty for a peer that never bound or that Close has dealt with, so nothing is released twice.
  if (!state.allocationId.empty()) service_.ReleaseAllocation(state.allocationId);
  peers_.erase(it);
}

void RelayServer::Bind(ENetPeer* peer, PeerState& state, ByteView frame) {
  auto request = RelayFrames::ReadBind(frame);
  if (!request) return Refuse(peer, state, "the first message must be a bind");
  auto binding = service_.BindRelayPeer(request->allocationId, request->key, request->hostConnectionData);
  // The allocation id is still unset, so this refusal releases nothing. A second bind with a
  // connected host's credentials therefore leaves that host's allocation alone.
  if (!binding.Ok()) return Refuse(peer, state, binding.Error().message);
  // Set before AttachClient, which may still refuse; Close then finds the id and releases the
  // allocation.
  state.allocationId = binding.Value().allocationId;
  state.bound = true;
  // A binding that names no host allocation belongs to a host.
  if (binding.Value().hostAllocationId.empty()) {
    state.role = Role::Host;
    hostsByAllocation_[state.allocationId] = peer;
    // Clients' ids start at 1, so 0 tells the peer that it is the host.
    Send(peer, RelayFrames::kControlChannel, RelayFrames::BindAccepted(0), ENET_PACKET_FLAG_RELIABLE);
    ServiceLog::Info("Relay host bound allocation " + state.allocationId);
    return;
  }
  AttachClient(peer, state, binding.Value().hostAllocationId);
}

void RelayServer::AttachClient(ENetPeer* peer, PeerState& state, const std::string& hostAllocationId) {
  auto host = hostsByAllocation_.find(hostAllocationId);
  if (host == hostsByAllocation_.end()) return Refuse(peer, state, "the host is not connected to the relay");
  // The entry exists: OnDisconnect removes a host from hostsByAllocation_ before it erases the
  // host's state.
  PeerState& hostState = peers_[host->second];
  state.role = Role::Client;
  state.host = host->second;
  // The counter only moves forward, so a late frame for a client that left finds nobody instead of
  // reaching the next one to join. Ids would repeat only after the 32-bit counter wraps.
  state.clientId = hostState.nextClientId++;
  hostState.clients[state.clientId] = peer;
  Send(peer, RelayFrames::kControlChannel, RelayFrames::BindAccepted(state.clientId), ENET_PACKET_FLAG_RELIABLE);
  Notify(host->second, RelayFrameType::ClientConnected, state.clientId);
}

void RelayServer::FromHost(PeerState& state, std::uint8_t channel, ByteView frame, std::uint32_t flags) {
  auto naming = RelayFrames::ReadFromHost(frame);
  if (!naming) {
    ServiceLog::Limited(platform::LogLevel::Warning, "relay host frame", "Relay dropped a malformed frame from a host");
    return;
  }
  // Whatever else the reader accepts is forwarded as data.
  if (naming->type == RelayFrameType::Kick) return Kick(state, naming->clientId);
  auto client = state.clients.find(naming->clientId);
  if (client == state.clients.end()) return;  // the client may have left while this was on its way
  // Peers may have connected with different channel counts. A client with 2 channels has 0 and 1,
  // so a packet on channel 2 is dropped.
  if (channel >= client->second->channelCount) {
    ServiceLog::Limited(platform::LogLevel::Warning, "relay channel", "Relay dropped a packet on a channel the client lacks");
    return;
  }
  Send(client->second, channel, RelayFrames::ClientData(naming->payload), flags);
}

void RelayServer::FromClient(PeerState& state, std::uint8_t channel, ByteView frame, std::uint32_t flags) {
  auto data = RelayFrames::ReadFromClient(frame);
  if (!data) {
    ServiceLog::Limited(platform::LogLevel::Warning, "relay client frame", "Relay dropped a malformed frame from a client");
    return;
  }
  if (!state.host) return;
  if (channel >= state.host->channelCount) {
    ServiceLog::Limited(platform::LogLevel::Warning, "relay channel", "Relay dropped a packet on a channel the host lacks");
    return;
  }
  // The id comes from the relay's own state and not from the frame, so a client cannot send under
  // another's id.
  Send(state.host, channel, RelayFrames::HostData(state.clientId, data->payload), flags);
}

void RelayServer::Kick(PeerState& host, std::uint32_t clientId) {
  auto client = host.clients.find(clientId);
  if (client == host.clients.end()) return;
  ENetPeer* peer = client->second;
  // Taken out before closing, so that the host can no longer reach the client. The peer pointer
  // was copied first because erasing invalidates the iterator.
  host.clients.erase(client);
  // PeerState does not hold its own peer, so the host's is looked up by allocation.
  ENetPeer* hostPeer = hostsByAllocation_[host.allocationId];
  Close(peer, peers_[peer], RelayDisconnect::Kicked);
  // The host gets this notice alone: Close cleared the client's host and role, so the later
  // disconnect event sends no ClientDisconnected.
  Notify(hostPeer, RelayFrameType::ClientKicked, clientId);
}

// Starts an orderly disconnect and leaves the entry in peers_ for OnDisconnect to erase. It does
// not touch the host's client map; that is the caller's part.
void RelayServer::Close(ENetPeer* peer, PeerState& state, RelayDisconnect reason) {
  if (!state.allocationId.empty()) service_.ReleaseAllocation(state.allocationId);
  state.allocationId.clear();
  state.role = Role::Closing;
  state.host = nullptr;
  // Lets packets already queued go out first, which is how a refusal message gets to the peer
  // before the disconnect.
  enet_peer_disconnect_later(peer, static_cast<enet_uint32>(reason));
}

void RelayServer::Refuse(ENetPeer* peer, PeerState& state, const std::string& message) {
  ServiceLog::Warning("Relay refused a bind from " + PeerName(*peer) + ": " + message);
  // Must come before Close, since ENet accepts no more packets for a peer once its disconnect has
  // begun.
  Send(peer, RelayFrames::kControlChannel, RelayFrames::BindRefused(message), ENET_PACKET_FLAG_RELIABLE);
  Close(peer, state, RelayDisconnect::Refused);
}

void RelayServer::Send(ENetPeer* peer, std::uint8_t channel, const Bytes& frame, std::uint32_t flags) {
  // ENet copies the bytes, so callers can pass a temporary frame.
  ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), flags);
  // A successful send hands the packet to ENet; after a failed one it is still ours to destroy.
  if (packet && enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
}

void RelayServer::Notify(ENetPeer* host, RelayFrameType notice, std::uint32_t clientId) {
  // ENet keeps order only within a channel, so a notice can arrive before data that was sent
  // earlier on another channel.
  Send(host, RelayFrames::kControlChannel, RelayFrames::Notice(notice, clientId), ENET_PACKET_FLAG_RELIABLE);
}

// Disconnected at once, not after an acknowledgement, so that the slot is free straight away.
void RelayServer::DropSlowBinders() {
  Millis now = clock_.Now();
  for (auto it = peers_.begin(); it != peers_.end();) {
    // The deadline itself counts as late. Closing peers are passed over, as their disconnect is
    // already under way.
    if (it->second.role == Role::Unbound && now - it->second.connectedAt >= service_.Limits().relayBindTimeout) {
      ServiceLog::Limited(platform::LogLevel::Info, "relay bind timeout", "Relay disconnected a peer that did not bind in time");
      enet_peer_disconnect_now(it->first, static_cast<enet_uint32>(RelayDisconnect::BindTimeout));
      // No disconnect event follows on this side, so the entry has to be erased here.
      it = peers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace services::lobby
