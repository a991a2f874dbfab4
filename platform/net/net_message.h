// The envelope of the wire: a packet is a run of messages, each a kind byte, a 16-bit
// little-endian body length and the body. docs/net-protocol.md gives every body's layout.
#pragma once

#include <cstdint>

namespace platform {

enum class MessageKind : std::uint8_t {
  ConnectRequest = 1,  // client to host: the connection payload
  Approved = 2,        // host to client: its client id and the host's scene
  Refused = 3,         // host to client: the connection is refused and will be closed
  Synchronised = 4,    // host to client: every existing object has been sent
  Spawn = 5,
  Despawn = 6,
  Ownership = 7,
  Call = 8,            // a remote call by 32-bit message id
  ValueChange = 9,     // a replicated value or list change
  SceneLoad = 10,      // host to client: load this scene
  SceneLoaded = 11,    // client to host: the scene is loaded
  Transform = 12,      // a network transform's pose, on the unreliable channel
};
inline constexpr std::uint8_t kLastMessageKind = 12;

inline constexpr std::size_t kMessageHeaderBytes = 3;
// A message body never exceeds this; a longer one is not sent, and one that claims more is dropped.
inline constexpr std::size_t kMaxMessageBytes = 16 * 1024;
// A packet never exceeds this; messages that would overflow one start the next packet.
inline constexpr std::size_t kMaxPacketBytes = 64 * 1024;

using ClientId = std::uint64_t;
using NetworkId = std::uint64_t;
inline constexpr ClientId kServerClientId = 0;

}  // namespace platform
