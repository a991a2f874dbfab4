// What the direct ENet transport and the relay transport share of ENet: the library's one-time
// set-up, the framework's two channels, and knowing when a host has finished closing.
#pragma once

#include <cstdint>
#include <span>

#include "platform/net/transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace platform {

// NetChannel::Reliable and NetChannel::Unreliable, by their numbers.
inline constexpr std::size_t kEnetChannels = 2;

// Initialises ENet once for the process; false when it cannot be.
bool EnsureEnet();
// Sends the bytes reliably and in order on the reliable channel, as they come on the unreliable one.
void EnetSend(_ENetPeer* peer, NetChannel channel, std::span<const std::uint8_t> bytes);
NetChannel EnetChannel(std::uint8_t channelId);
// Every connection of the host has ended: nothing is left to send or acknowledge.
bool EnetHostIdle(const _ENetHost* host);

}  // namespace platform
