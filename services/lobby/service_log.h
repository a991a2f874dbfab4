// The service's log lines. The HTTP workers and the relay thread all write, and the platform log
// is made for one thread, so every line goes through one lock.
#pragma once

#include <string_view>

#include "platform/base/log.h"

namespace services::lobby {

class ServiceLog {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  // At most one line per key each second, for what a hostile peer could repeat.
  static void Limited(platform::LogLevel level, std::string_view key, std::string_view text);
};

}  // namespace services::lobby
