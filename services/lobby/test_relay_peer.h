// Test helper: one ENet peer of the relay, as a game's relay transport would be, with bounded waits.
#pragma once

#include <enet/enet.h>

#include <optional>

#include "platform/net/relay_frames.h"
#include "services/lobby/bytes.h"

namespace services::lobby {

struct RelayEvent {
  enum class Kind { Nothing, Packet, Disconnected } kind = Kind::Nothing;
  std::uint8_t channel = 0;
  Bytes data;
  bool reliable = false;
  std::uint32_t disconnectData = 0;
};

class TestRelayPeer {
 public:
  static constexpr std::size_t kChannels = 4;

  // `from` is the local address the peer sends from.
  explicit TestRelayPeer(const char* from = "127.0.0.1") {
    enet_initialize();
    ENetAddress local{};
    enet_address_set_host_ip(&local, from);
    host_ = enet_host_create(&local, 1, kChannels, 0, 0);
  }
  ~TestRelayPeer() {
    if (peer_ && connected_) enet_peer_disconnect_now(peer_, 0);
    if (host_) enet_host_destroy(host_);
  }
  TestRelayPeer(const TestRelayPeer&) = delete;
  TestRelayPeer& operator=(const TestRelayPeer&) = delete;

  bool Connect(int relayPort) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(relayPort);
    peer_ = enet_host_connect(host_, &address, kChannels, 0);
    ENetEvent event;
    connected_ = peer_ && enet_host_service(host_, &event, 2000) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    // The relay counts the connection once our acknowledgement reaches it.
    enet_host_flush(host_);
    return connected_;
  }

  void Send(const Bytes& frame, std::uint8_t channel, bool reliable) {
    ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    enet_peer_send(peer_, channel, packet);
    enet_host_flush(host_);
  }

  // Connects and binds; the id the relay gave, or none when refused.
  std::optional<std::uint32_t> Bind(int relayPort, const platform::RelayBind& request) {
    if (!Connect(relayPort)) return std::nullopt;
    Send(platform::RelayFrames::Bind(request), platform::RelayFrames::kControlChannel, true);
    RelayEvent answer = Next();
    if (answer.kind != RelayEvent::Kind::Packet) return std::nullopt;
    auto accepted = platform::RelayFrames::ReadForClient(answer.data);
    if (!accepted || accepted->type != platform::RelayFrameType::BindAccepted) return std::nullopt;
    return accepted->clientId;
  }

  // The next packet or disconnect, waiting at most timeoutMillis.
  RelayEvent Next(int timeoutMillis = 2000) {
    ENetEvent event;
    for (int waited = 0; waited < timeoutMillis; waited += 5) {
      if (enet_host_service(host_, &event, 5) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        RelayEvent out{RelayEvent::Kind::Packet, event.channelID,
                       Bytes(event.packet->data, event.packet->data + event.packet->dataLength),
                       (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0, 0};
        enet_packet_destroy(event.packet);
        return out;
      }
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        connected_ = false;
        return {RelayEvent::Kind::Disconnected, 0, {}, false, event.data};
      }
    }
    return {};
  }

  // Leaves gracefully and waits for the relay's acknowledgement.
  void Leave() {
    enet_peer_disconnect(peer_, 0);
    while (connected_ && Next(2000).kind == RelayEvent::Kind::Packet) {
    }
    connected_ = false;
  }

  ENetHost* EnetHost() { return host_; }
  ENetPeer* Peer() { return peer_; }

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
};

}  // namespace services::lobby
