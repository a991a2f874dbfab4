/*
 * Maps the framework's channels to ENet packets and back, and reads peer states to tell when a
 * host is quiet.
 */
#include "platform/net/enet_common.h"

#include <enet/enet.h>

#include <cstdlib>

namespace platform {

bool EnsureEnet() {
  // A static local is initialised once, even with several threads calling, and a failure is
  // remembered rather than tried again.
  static const bool ready = [] {
    if (enet_initialize() != 0) return false;
    std::atexit(enet_deinitialize);
    return true;
  }();
  return ready;
}

void EnetSend(ENetPeer* peer, NetChannel channel, std::span<const std::uint8_t> bytes) {
  const bool reliable = channel == NetChannel::Reliable;
  ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet takes over the packet only when the send succeeds.
  if (p && enet_peer_send(peer, static_cast<enet_uint8>(channel), p) != 0) enet_packet_destroy(p);
}

NetChannel EnetChannel(std::uint8_t channelId) {
  return channelId == 0 ? NetChannel::Reliable : NetChannel::Unreliable;
}

bool EnetHostIdle(const ENetHost* host) {
  if (!host) return true;
  for (std::size_t i = 0; i < host->peerCount; ++i) {
    const ENetPeerState state = host->peers[i].state;
    // A zombie has finished disconnecting and only waits for its event to be collected.
    if (state != ENET_PEER_STATE_DISCONNECTED && state != ENET_PEER_STATE_ZOMBIE) return false;
  }
  return true;
}

}  // namespace platform
