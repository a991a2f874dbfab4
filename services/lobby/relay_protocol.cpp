/*
 * Builds and parses relay frames without keeping any state. Writers start with Frame, which puts
 * down the type byte, and then append fields; readers check type and length before touching a
 * field and return nullopt on a mismatch. Bind parts other than the id carry a length byte, while
 * payloads and refusal texts simply run to the end of the frame. Readers of data return views into
 * the caller's buffer, so that buffer must outlive the result.
 */
#include "services/lobby/relay_protocol.h"

namespace services::lobby {
namespace {

// The allocation id is written without a length, so Bind needs exactly this many bytes in it for
// ReadBind to find the key.
constexpr std::size_t kIdBytes = 16;

void PutU32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The caller must have checked that four bytes are there. Bytes 4, 3, 2, 1 give 0x01020304.
std::uint32_t GetU32(ByteView in) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[static_cast<std::size_t>(i)]) << (8 * i);
  return value;
}

// One byte holds the length, so the input may have at most 255 bytes.
void PutShortBytes(Bytes& out, const Bytes& bytes) {
  out.push_back(static_cast<std::uint8_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads a length byte and that many bytes at `at`, moving `at` past them.
std::optional<Bytes> GetShortBytes(ByteView in, std::size_t& at) {
  if (at >= in.size()) return std::nullopt;
  std::size_t length = in[at++];
  // Compares with what is left rather than adding to `at`; `at` is at most the size here, so the
  // subtraction cannot wrap.
  if (in.size() - at < length) return std::nullopt;
  Bytes bytes(in.begin() + static_cast<std::ptrdiff_t>(at), in.begin() + static_cast<std::ptrdiff_t>(at + length));
  at += length;
  return bytes;
}

// Reserving up front also keeps GCC 12's bounds warning from misreading the inserts that follow.
Bytes Frame(RelayMessage type, std::size_t bodyBytes) {
  Bytes out;
  out.reserve(1 + bodyBytes);
  out.push_back(static_cast<std::uint8_t>(type));
  return out;
}

bool Is(ByteView frame, RelayMessage type) {
  return !frame.empty() && frame[0] == static_cast<std::uint8_t>(type);
}

}  // namespace

Bytes RelayProtocol::Bind(const BindRequest& request) {
  // The 2 counts the length bytes of the key and the host connection data.
  Bytes out = Frame(RelayMessage::Bind, kIdBytes + 2 + request.key.size() + request.hostConnectionData.size());
  out.insert(out.end(), request.allocationId.begin(), request.allocationId.end());
  PutShortBytes(out, request.key);
  PutShortBytes(out, request.hostConnectionData);
  return out;
}

std::optional<BindRequest> RelayProtocol::ReadBind(ByteView frame) {
  if (!Is(frame, RelayMessage::Bind) || frame.size() < 1 + kIdBytes) return std::nullopt;
  BindRequest request;
  request.allocationId.assign(frame.begin() + 1, frame.begin() + 1 + kIdBytes);
  std::size_t at = 1 + kIdBytes;
  auto key = GetShortBytes(frame, at);
  auto host = key ? GetShortBytes(frame, at) : std::nullopt;
  // A missing key leaves host empty too, so this one test covers both; bytes left over after the
  // second field also reject the frame.
  if (!host || at != frame.size()) return std::nullopt;
  request.key = std::move(*key);
  request.hostConnectionData = std::move(*host);
  return request;
}

Bytes RelayProtocol::BindAccepted(std::uint32_t clientId) {
  Bytes out = Frame(RelayMessage::BindAccepted, 4);
  PutU32(out, clientId);
  return out;
}

Bytes RelayProtocol::BindRefused(std::string_view message) {
  Bytes out = Frame(RelayMessage::BindRefused, message.size());
  out.insert(out.end(), message.begin(), message.end());
  return out;
}

Bytes RelayProtocol::Naming(RelayMessage type, std::uint32_t clientId, ByteView payload) {
  Bytes out = Frame(type, 4 + payload.size());
  PutU32(out, clientId);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::optional<HostFrame> RelayProtocol::ReadNaming(ByteView frame) {
  // One type byte and four id bytes are the least a naming frame can have.
  if (frame.size() < 5) return std::nullopt;
  auto type = static_cast<RelayMessage>(frame[0]);
  switch (type) {
    case RelayMessage::Data: break;
    case RelayMessage::Kick:
    case RelayMessage::ClientConnected:
    case RelayMessage::ClientDisconnected:
    case RelayMessage::ClientKicked:
      // Kicks and notices have no payload, so extra bytes make them malformed; Data may have any
      // payload, even none.
      if (frame.size() != 5) return std::nullopt;
      break;
    default: return std::nullopt;
  }
  return HostFrame{type, GetU32(frame.subspan(1, 4)), frame.subspan(5)};
}

Bytes RelayProtocol::ClientData(ByteView payload) {
  Bytes out = Frame(RelayMessage::Data, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::optional<ByteView> RelayProtocol::ReadClientData(ByteView frame) {
  if (!Is(frame, RelayMessage::Data)) return std::nullopt;
  // A frame of just the type byte is valid and gives an empty view.
  return frame.subspan(1);
}

std::optional<std::uint32_t> RelayProtocol::ReadBindAccepted(ByteView frame) {
  if (!Is(frame, RelayMessage::BindAccepted) || frame.size() != 5) return std::nullopt;
  return GetU32(frame.subspan(1, 4));
}

std::optional<std::string> RelayProtocol::ReadBindRefused(ByteView frame) {
  if (!Is(frame, RelayMessage::BindRefused)) return std::nullopt;
  return std::string(frame.begin() + 1, frame.end());
}

}  // namespace services::lobby
