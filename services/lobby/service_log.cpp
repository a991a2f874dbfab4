#include "services/lobby/service_log.h"

#include <mutex>

namespace services::lobby {
namespace {

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void ServiceLog::Info(std::string_view text) {
  std::lock_guard lock(LogMutex());
  platform::Log::Info(text);
}

void ServiceLog::Warning(std::string_view text) {
  std::lock_guard lock(LogMutex());
  platform::Log::Warning(text);
}

void ServiceLog::Error(std::string_view text) {
  std::lock_guard lock(LogMutex());
  platform::Log::Error(text);
}

void ServiceLog::Limited(platform::LogLevel level, std::string_view key, std::string_view text) {
  std::lock_guard lock(LogMutex());
  platform::Log::Limited(level, key, text);
}

}  // namespace services::lobby
