/*
 * Builds and parses the frames that a relay, a host and a client exchange. The builders start with
 * the type byte and, apart from Bind, share two layouts: one with a client id in front of the
 * bytes, one with the bytes alone. The readers take the type byte first, accept only the types
 * valid for their direction, and hand the same ByteReader on to a helper that checks the rest. A
 * RelayFrame is good only while its packet lives, whereas a RelayBind owns copies of its fields.
 */
#include "platform/net/relay_frames.h"

#include "platform/net/byte_reader.h"
#include "platform/net/byte_writer.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reserving up front also keeps GCC 12's bounds warning from misreading the inserts that follow.
Bytes Start(RelayFrameType type, std::size_t bodyBytes) {
  Bytes frame;
  frame.reserve(1 + bodyBytes);
  frame.push_back(static_cast<std::uint8_t>(type));
  return frame;
}

// One type byte, four id bytes, then the payload: Kick(7) has no payload and is 5 bytes long.
Bytes Naming(RelayFrameType type, std::uint32_t clientId, std::span<const std::uint8_t> payload) {
  Bytes frame = Start(type, 4 + payload.size());
  ByteWriter writer(frame);
  writer.WriteU32(clientId);
  writer.WriteBytes(payload);
  return frame;
}

Bytes WithBytes(RelayFrameType type, std::span<const std::uint8_t> payload) {
  Bytes frame = Start(type, payload.size());
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

// A length byte and that many bytes.
bool ReadShortBytes(ByteReader& reader, Bytes& out) {
  std::uint8_t length = 0;
  std::span<const std::uint8_t> bytes;
  // The length has to be read first, as it sizes the second read; `out` keeps its contents if
  // either fails.
  if (!reader.ReadU8(length) || !reader.ReadBytes(length, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

std::optional<RelayFrameType> ReadType(ByteReader& reader) {
  std::uint8_t type = 0;
  if (!reader.ReadU8(type)) return std::nullopt;
  // The byte is not checked against the enumerators, so the result may be none of them; callers
  // must refuse what they do not list.
  return static_cast<RelayFrameType>(type);
}

// A client id with nothing after it.
std::optional<RelayFrame> ReadIdOnly(RelayFrameType type, ByteReader& reader) {
  RelayFrame frame{type, 0, {}};
  // Trailing bytes are an error here: 02 00 00 00 00 01 has one too many.
  if (!reader.ReadU32(frame.clientId) || !reader.AtEnd()) return std::nullopt;
  return frame;
}

std::optional<RelayFrame> ReadIdAndBytes(RelayFrameType type, ByteReader& reader) {
  RelayFrame frame{type, 0, {}};
  if (!reader.ReadU32(frame.clientId)) return std::nullopt;
  // Whatever follows the id is payload, even nothing, so there is no end to check for.
  frame.payload = reader.Rest();
  return frame;
}

// The answers to a bind, which both kinds of peer receive; none for any other type.
std::optional<RelayFrame> ReadBindAnswer(RelayFrameType type, ByteReader& reader) {
  if (type == RelayFrameType::BindAccepted) return ReadIdOnly(type, reader);
  if (type == RelayFrameType::BindRefused) return RelayFrame{type, 0, reader.Rest()};
  return std::nullopt;
}

}  // namespace

Bytes RelayFrames::Bind(const RelayBind& bind) {
  // Each length is written as one byte: 256 would go out as 0 and the reader would lose its place.
  if (bind.allocationId.size() != kAllocationIdBytes || bind.key.size() > kMaxShortBytes ||
      bind.hostConnectionData.size() > kMaxShortBytes) {
    return {};
  }
  // The 2 is for the two length bytes. A 32-byte key and 16 bytes of host data make 16 + 2 + 32 +
  // 16 = 66, or 67 with the type byte.
  Bytes frame = Start(RelayFrameType::Bind, kAllocationIdBytes + 2 + bind.key.size() + bind.hostConnectionData.size());
  ByteWriter writer(frame);
  writer.WriteBytes(bind.allocationId);
  writer.WriteU8(static_cast<std::uint8_t>(bind.key.size()));
  writer.WriteBytes(bind.key);
  writer.WriteU8(static_cast<std::uint8_t>(bind.hostConnectionData.size()));
  writer.WriteBytes(bind.hostConnectionData);
  return frame;
}

Bytes RelayFrames::BindAccepted(std::uint32_t clientId) { return Naming(RelayFrameType::BindAccepted, clientId, {}); }

Bytes RelayFrames::BindRefused(std::string_view reason) {
  return WithBytes(RelayFrameType::BindRefused,
                   {reinterpret_cast<const std::uint8_t*>(reason.data()), reason.size()});
}

Bytes RelayFrames::ClientData(std::span<const std::uint8_t> payload) {
  return WithBytes(RelayFrameType::Data, payload);
}

Bytes RelayFrames::HostData(std::uint32_t clientId, std::span<const std::uint8_t> payload) {
  return Naming(RelayFrameType::Data, clientId, payload);
}

Bytes RelayFrames::Kick(std::uint32_t clientId) { return Naming(RelayFrameType::Kick, clientId, {}); }

Bytes RelayFrames::Notice(RelayFrameType notice, std::uint32_t clientId) { return Naming(notice, clientId, {}); }

std::optional<RelayBind> RelayFrames::ReadBind(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  std::span<const std::uint8_t> id;
  // An empty optional equals no type, so an empty packet is refused here too.
  if (ReadType(reader) != RelayFrameType::Bind || !reader.ReadBytes(kAllocationIdBytes, id)) return std::nullopt;
  RelayBind bind{{id.begin(), id.end()}, {}, {}};
  // The fields must be read in the order Bind writes them, since nothing in the frame labels them.
  if (!ReadShortBytes(reader, bind.key) || !ReadShortBytes(reader, bind.hostConnectionData) || !reader.AtEnd()) {
    return std::nullopt;
  }
  return bind;
}

std::optional<RelayFrame> RelayFrames::ReadFromHost(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  const auto type = ReadType(reader);
  if (type == RelayFrameType::Data) return ReadIdAndBytes(*type, reader);
  if (type == RelayFrameType::Kick) return ReadIdOnly(*type, reader);
  return std::nullopt;
}

std::optional<RelayFrame> RelayFrames::ReadFromClient(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  if (ReadType(reader) != RelayFrameType::Data) return std::nullopt;
  // The frame holds no id, so clientId stays 0 and the caller must know from elsewhere which
  // client sent it.
  return RelayFrame{RelayFrameType::Data, 0, reader.Rest()};
}

std::optional<RelayFrame> RelayFrames::ReadForHost(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  const auto type = ReadType(reader);
  if (!type) return std::nullopt;
  switch (*type) {
    case RelayFrameType::Data: return ReadIdAndBytes(*type, reader);
    case RelayFrameType::ClientConnected:
    case RelayFrameType::ClientDisconnected:
    case RelayFrameType::ClientKicked: return ReadIdOnly(*type, reader);
    // Bind, Kick and unknown bytes also land here and come back as none.
    default: return ReadBindAnswer(*type, reader);
  }
}

std::optional<RelayFrame> RelayFrames::ReadForClient(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  const auto type = ReadType(reader);
  if (!type) return std::nullopt;
  // The same type byte a host receives, but without an id: a host's frame read here would show its
  // four id bytes as payload.
  if (*type == RelayFrameType::Data) return RelayFrame{*type, 0, reader.Rest()};
  return ReadBindAnswer(*type, reader);
}

}  // namespace platform
