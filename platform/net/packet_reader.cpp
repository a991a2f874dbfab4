/*
 * Steps through a packet header by header, checking bounds before each read, and stays stopped
 * once a header is malformed.
 */
#include "platform/net/packet_reader.h"

namespace platform {

PacketReader::PacketReader(std::span<const std::uint8_t> packet) : packet_(packet) {
  if (packet_.size() > kMaxPacketBytes) {
    malformed_ = true;
    position_ = packet_.size();
  }
}

bool PacketReader::Next(MessageKind& kind, std::span<const std::uint8_t>& body) {
  if (malformed_ || position_ == packet_.size()) return false;
  if (packet_.size() - position_ < kMessageHeaderBytes) return malformed_ = true, false;
  const std::uint8_t rawKind = packet_[position_];
  // The length is little-endian: bytes 0x34 0x12 give 0x1234, or 4660.
  const std::size_t length = packet_[position_ + 1] | (std::size_t(packet_[position_ + 2]) << 8);
  const std::size_t start = position_ + kMessageHeaderBytes;
  if (rawKind == 0 || rawKind > kLastMessageKind || length > kMaxMessageBytes || packet_.size() - start < length) {
    malformed_ = true;
    return false;
  }
  kind = static_cast<MessageKind>(rawKind);
  // A view into the packet, not a copy, so the packet's bytes must outlive it.
  body = packet_.subspan(start, length);
  position_ = start + length;
  return true;
}

}  // namespace platform
