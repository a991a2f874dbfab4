// The relay's framing on top of ENet packets (docs/lobby-api.md, "The relay"): a type byte, then
// little-endian fields. A host's frames name the relay's id of the client they come from or go to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// What the relay sends a peer, read. `payload` points into the packet it was read from.
struct RelayFrame {
  RelayFrameType type = RelayFrameType::Data;
  std::uint32_t clientId = 0;  // BindAccepted, a host's Data and the notices
  std::span<const std::uint8_t> payload;  // Data bytes, or the BindRefused reason
};

class RelayFrames {
 public:
  static constexpr std::size_t kAllocationIdBytes = 16;
  static constexpr std::size_t kMaxShortBytes = 255;

  // Empty when a field does not fit the frame (an id of the wrong size, a key over 255 bytes).
  static std::vector<std::uint8_t> Bind(std::span<const std::uint8_t> allocationId, std::span<const std::uint8_t> key,
                                        std::span<const std::uint8_t> hostConnectionData);
  static std::vector<std::uint8_t> ClientData(std::span<const std::uint8_t> payload);
  static std::vector<std::uint8_t> HostData(std::uint32_t clientId, std::span<const std::uint8_t> payload);
  static std::vector<std::uint8_t> Kick(std::uint32_t clientId);

  // None for a frame that is malformed or not one the relay sends to this kind of peer.
  static std::optional<RelayFrame> ReadForHost(std::span<const std::uint8_t> frame);
  static std::optional<RelayFrame> ReadForClient(std::span<const std::uint8_t> frame);
};

}  // namespace platform
