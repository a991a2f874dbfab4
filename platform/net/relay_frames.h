// The relay's framing on top of ENet packets (docs/lobby-api.md, "The relay"): a type byte, then
// little-endian fields. A host's frames name the relay's id of the client they come from or go to;
// a client's data frames carry only the bytes. The relay and the game's relay transport both write
// and read their frames here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

enum class RelayFrameType : std::uint8_t {
  Bind = 0x01,
  BindAccepted = 0x02,
  BindRefused = 0x03,
  Data = 0x10,
  Kick = 0x11,
  ClientConnected = 0x20,
  ClientDisconnected = 0x21,
  ClientKicked = 0x22,
};

// The data of the ENet disconnect the relay sends, telling the peer why.
enum class RelayDisconnect : std::uint32_t {
  Refused = 1,
  HostLeft = 2,
  Kicked = 3,
  BindTimeout = 4,
  ServerStopping = 5,
  Busy = 6,
};

// A peer's first frame: its allocation and key, and for a client the host it joins.
struct RelayBind {
  std::vector<std::uint8_t> allocationId;
  std::vector<std::uint8_t> key;
  std::vector<std::uint8_t> hostConnectionData;  // empty for a host
};

// Any other frame, read. `payload` points into the packet it was read from.
struct RelayFrame {
  RelayFrameType type = RelayFrameType::Data;
  std::uint32_t clientId = 0;  // BindAccepted, a host's Data, Kick and the notices
  std::span<const std::uint8_t> payload;  // Data bytes, or the BindRefused reason
};

class RelayFrames {
 public:
  static constexpr std::size_t kAllocationIdBytes = 16;
  static constexpr std::size_t kMaxShortBytes = 255;
  // Binds, refusals and notices travel reliably on this channel; data keeps the sender's channel.
  static constexpr std::uint8_t kControlChannel = 0;

  // Empty when a field does not fit the frame (an id of the wrong size, a key over 255 bytes).
  static std::vector<std::uint8_t> Bind(const RelayBind& bind);
  // The id the host sees for this client; 0 in the answer to a host.
  static std::vector<std::uint8_t> BindAccepted(std::uint32_t clientId);
  static std::vector<std::uint8_t> BindRefused(std::string_view reason);
  // Data between a client and the relay: the bytes alone.
  static std::vector<std::uint8_t> ClientData(std::span<const std::uint8_t> payload);
  // Data between a host and the relay: the client's id, then the bytes.
  static std::vector<std::uint8_t> HostData(std::uint32_t clientId, std::span<const std::uint8_t> payload);
  static std::vector<std::uint8_t> Kick(std::uint32_t clientId);
  // ClientConnected, ClientDisconnected or ClientKicked.
  static std::vector<std::uint8_t> Notice(RelayFrameType notice, std::uint32_t clientId);

  // Each reader gives none for a frame that is malformed or not one that travels its way.
  // The relay's: a peer's bind, then a host's Data and Kick, or a client's Data.
  static std::optional<RelayBind> ReadBind(std::span<const std::uint8_t> frame);
  static std::optional<RelayFrame> ReadFromHost(std::span<const std::uint8_t> frame);
  static std::optional<RelayFrame> ReadFromClient(std::span<const std::uint8_t> frame);
  // The peers': what the relay sends a host, or a client.
  static std::optional<RelayFrame> ReadForHost(std::span<const std::uint8_t> frame);
  static std::optional<RelayFrame> ReadForClient(std::span<const std::uint8_t> frame);
};

}  // namespace platform
