#include "platform/net/relay_frames.h"

#include "platform/net/byte_reader.h"
#include "platform/net/byte_writer.h"

namespace platform {
namespace {

std::vector<std::uint8_t> Start(RelayFrameType type, std::size_t bodyBytes) {
  std::vector<std::uint8_t> frame;
  frame.reserve(1 + bodyBytes);
  frame.push_back(static_cast<std::uint8_t>(type));
  return frame;
}

std::vector<std::uint8_t> Naming(RelayFrameType type, std::uint32_t clientId, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> frame = Start(type, 4 + payload.size());
  ByteWriter writer(frame);
  writer.WriteU32(clientId);
  writer.WriteBytes(payload);
  return frame;
}

// The frames both kinds of peer receive; none for any other type.
std::optional<RelayFrame> ReadCommon(RelayFrameType type, ByteReader& reader) {
  RelayFrame frame{type, 0, {}};
  if (type == RelayFrameType::BindAccepted) {
    if (!reader.ReadU32(frame.clientId) || !reader.AtEnd()) return std::nullopt;
    return frame;
  }
  if (type == RelayFrameType::BindRefused) {
    frame.payload = reader.Rest();
    return frame;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> RelayFrames::Bind(std::span<const std::uint8_t> allocationId,
                                            std::span<const std::uint8_t> key,
                                            std::span<const std::uint8_t> hostConnectionData) {
  if (allocationId.size() != kAllocationIdBytes || key.size() > kMaxShortBytes ||
      hostConnectionData.size() > kMaxShortBytes) {
    return {};
  }
  std::vector<std::uint8_t> frame = Start(RelayFrameType::Bind, allocationId.size() + 2 + key.size() +
                                                                    hostConnectionData.size());
  ByteWriter writer(frame);
  writer.WriteBytes(allocationId);
  writer.WriteU8(static_cast<std::uint8_t>(key.size()));
  writer.WriteBytes(key);
  writer.WriteU8(static_cast<std::uint8_t>(hostConnectionData.size()));
  writer.WriteBytes(hostConnectionData);
  return frame;
}

std::vector<std::uint8_t> RelayFrames::ClientData(std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> frame = Start(RelayFrameType::Data, payload.size());
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

std::vector<std::uint8_t> RelayFrames::HostData(std::uint32_t clientId, std::span<const std::uint8_t> payload) {
  return Naming(RelayFrameType::Data, clientId, payload);
}

std::vector<std::uint8_t> RelayFrames::Kick(std::uint32_t clientId) {
  return Naming(RelayFrameType::Kick, clientId, {});
}

std::optional<RelayFrame> RelayFrames::ReadForHost(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  std::uint8_t typeByte = 0;
  if (!reader.ReadU8(typeByte)) return std::nullopt;
  const auto type = static_cast<RelayFrameType>(typeByte);
  switch (type) {
    case RelayFrameType::Data: {
      RelayFrame frame{type, 0, {}};
      if (!reader.ReadU32(frame.clientId)) return std::nullopt;
      frame.payload = reader.Rest();
      return frame;
    }
    case RelayFrameType::ClientConnected:
    case RelayFrameType::ClientDisconnected:
    case RelayFrameType::ClientKicked: {
      RelayFrame frame{type, 0, {}};
      if (!reader.ReadU32(frame.clientId) || !reader.AtEnd()) return std::nullopt;
      return frame;
    }
    default: return ReadCommon(type, reader);
  }
}

std::optional<RelayFrame> RelayFrames::ReadForClient(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  std::uint8_t typeByte = 0;
  if (!reader.ReadU8(typeByte)) return std::nullopt;
  const auto type = static_cast<RelayFrameType>(typeByte);
  if (type == RelayFrameType::Data) return RelayFrame{type, 0, reader.Rest()};
  return ReadCommon(type, reader);
}

}  // namespace platform
