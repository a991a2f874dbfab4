// Rate-limited lines for bad or refused network input, limited per peer so that one peer's
// flood does not hide another's.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/log.h"
#include "platform/object/world.h"

namespace platform {

inline void NetLog(LogLevel level, std::string_view key, std::string_view text) {
  const World* world = World::Current();
  Log::Limited(level, (world ? world->Name() : std::string()) + "/" + std::string(key), text);
}

}  // namespace platform
