// The service's log lines, written from the HTTP workers and the relay thread.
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
