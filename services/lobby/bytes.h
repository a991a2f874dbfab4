// Raw bytes as the service passes them around: keys, connection data, allocation ids.
#pragma once

#include <cstdint>
#include <vector>

namespace services::lobby {

using Bytes = std::vector<std::uint8_t>;

}  // namespace services::lobby
