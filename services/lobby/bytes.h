// Raw bytes as the service passes them around: keys, connection data, allocation ids, frames.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace services::lobby {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

}  // namespace services::lobby
