/*
 * Appends each message as a kind byte, a little-endian 16-bit length and the body, and passes the
 * packet on when the next message would overflow it.
 */
#include "platform/net/packet_writer.h"

#include <string>

#include "platform/base/log.h"

namespace platform {

bool PacketWriter::Add(MessageKind kind, std::span<const std::uint8_t> body) {
  if (body.size() > kMaxMessageBytes) {
    Log::Limited(LogLevel::Error, "net.oversized-send",
                 "Network message of " + std::to_string(body.size()) + " bytes is over the limit and was not sent");
    return false;
  }
  // A message is not split across packets, and the last packet waits until someone calls Flush.
  if (packet_.size() + kMessageHeaderBytes + body.size() > kMaxPacketBytes) Flush();
  packet_.push_back(static_cast<std::uint8_t>(kind));
  packet_.push_back(static_cast<std::uint8_t>(body.size()));
  packet_.push_back(static_cast<std::uint8_t>(body.size() >> 8));
  packet_.insert(packet_.end(), body.begin(), body.end());
  return true;
}

void PacketWriter::Flush() {
  if (packet_.empty()) return;
  sink_(std::move(packet_));
  // A moved-from vector has no guaranteed contents, so it is cleared before reuse.
  packet_.clear();
}

}  // namespace platform
