// Standard base64 (with padding), how bytes travel in the service's JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/lobby/bytes.h"

namespace services::lobby {

std::string Base64Encode(const Bytes& bytes);
// None when the text is not valid padded base64.
std::optional<Bytes> Base64Decode(std::string_view text);

}  // namespace services::lobby
