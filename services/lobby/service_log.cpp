/*
 * Hands every line on to the platform log as it came; no state is kept here, and the per-key limit
 * is the platform log's work.
 */
#include "services/lobby/service_log.h"

namespace services::lobby {

void ServiceLog::Info(std::string_view text) {
  platform::Log::Info(text);
}

void ServiceLog::Warning(std::string_view text) {
  platform::Log::Warning(text);
}

void ServiceLog::Error(std::string_view text) {
  platform::Log::Error(text);
}

void ServiceLog::Limited(platform::LogLevel level, std::string_view key, std::string_view text) {
  platform::Log::Limited(level, key, text);
}

}  // namespace services::lobby
