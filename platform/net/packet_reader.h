// Walks the messages of a received packet. A packet over the cap, an unknown kind, a length past
// the end or over the cap stops the walk: what follows a broken header cannot be trusted.
#pragma once

#include <cstdint>
#include <span>

#include "platform/net/net_message.h"

namespace platform {

class PacketReader {
 public:
  explicit PacketReader(std::span<const std::uint8_t> packet);

  // The next message, or false at the end or at the first malformed header (then Malformed()).
  bool Next(MessageKind& kind, std::span<const std::uint8_t>& body);
  bool Malformed() const { return malformed_; }

 private:
  std::span<const std::uint8_t> packet_;
  std::size_t position_ = 0;
  bool malformed_ = false;
};

}  // namespace platform
