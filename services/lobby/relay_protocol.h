// The relay's framing on top of ENet packets: the first byte names the message, numbers are
// little-endian. A host's frames carry the relay-side id of the client they come from or go to;
// a client's data frames carry only the bytes. docs/lobby-api.md describes every frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "services/lobby/bytes.h"

namespace services::lobby {

enum class RelayMessage : std::uint8_t {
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
};

struct BindRequest {
  Bytes allocationId;
  Bytes key;
  Bytes hostConnectionData;  // empty for a host
};

// A frame that names a client: data between host and relay, a kick, or a notice.
struct HostFrame {
  RelayMessage type;
  std::uint32_t clientId;
  std::span<const std::uint8_t> payload;
};

using ByteView = std::span<const std::uint8_t>;

class RelayProtocol {
 public:
  // Binds, refusals and notices travel reliably on this channel; data keeps the sender's channel.
  static constexpr std::uint8_t kControlChannel = 0;

  static Bytes Bind(const BindRequest& request);
  static std::optional<BindRequest> ReadBind(ByteView frame);
  // The id the host sees for this client; 0 in the answer to a host.
  static Bytes BindAccepted(std::uint32_t clientId);
  static Bytes BindRefused(std::string_view message);
  static Bytes Naming(RelayMessage type, std::uint32_t clientId, ByteView payload = {});
  static std::optional<HostFrame> ReadNaming(ByteView frame);
  static Bytes ClientData(ByteView payload);
  // The bytes of a client's data frame; none when the frame is not one.
  static std::optional<ByteView> ReadClientData(ByteView frame);
  static std::optional<std::uint32_t> ReadBindAccepted(ByteView frame);
  static std::optional<std::string> ReadBindRefused(ByteView frame);
};

}  // namespace services::lobby
