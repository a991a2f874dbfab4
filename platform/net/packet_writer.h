// Collects messages for one destination and channel into packets within kMaxPacketBytes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/net/net_message.h"

namespace platform {

class PacketWriter {
 public:
  using Sink = std::function<void(std::vector<std::uint8_t>&& packet)>;
  explicit PacketWriter(Sink sink) : sink_(std::move(sink)) {}

  // False (with a log line) for a body over kMaxMessageBytes; it is not sent.
  bool Add(MessageKind kind, std::span<const std::uint8_t> body);
  // Hands the packet built so far to the sink.
  void Flush();
  bool Empty() const { return packet_.empty(); }

 private:
  Sink sink_;
  std::vector<std::uint8_t> packet_;
};

}  // namespace platform
