// The small fuzz targets besides the packet decoders: the relay's frame readers and the path of a
// joining player's name from the connection payload into the fixed-size player record. Each
// returns false when an input broke one of its rules; the fuzzers stop there.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// First byte: which reader (the relay's bind, from a host, from a client; the host's, the
// client's); the rest is one frame. A frame that reads must write back to the very same bytes.
bool FuzzRelayFrames(std::span<const std::uint8_t> input);
std::vector<std::vector<std::uint8_t>> RelayFrameSeeds();

// The whole input is a connection payload: the name read from it is valid UTF-8, and the fixed
// text of a player record keeps as much of it as fits, cut on a character boundary.
bool FuzzApprovalPayload(std::span<const std::uint8_t> input);
std::vector<std::vector<std::uint8_t>> ApprovalPayloadSeeds();

}  // namespace platform
