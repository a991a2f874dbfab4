/*
 * Writes each event as one line at the end of the data folder's file, opening the file anew for
 * every call.
 */
#include "platform/online/analytics.h"

#include <ctime>
#include <fstream>

#include "platform/base/log.h"
#include "platform/store/data_folder.h"

namespace platform {

std::filesystem::path Analytics::FilePath() { return DataFolder::Path() / "analytics.jsonl"; }

void Analytics::CustomEvent(std::string_view name, const nlohmann::json& fields) {
  if (!fields.is_object()) {
    Log::Error("Analytics event \"" + std::string(name) + "\" not written: its fields are not an object");
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // Converts to UTC, as the Z in the format promises, into a local struct instead of the shared
  // buffer of gmtime.
  gmtime_r(&now, &utc);
  char time[32];
  std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
  const nlohmann::json line = {{"event", name}, {"time", time}, {"fields", fields}};
  std::ofstream file(FilePath(), std::ios::app | std::ios::binary);
  // Names and values come from the game's texts; broken UTF-8 is written with replacements.
  file << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  // Also catches a file that could not be opened, since writing to a failed stream leaves it
  // failed.
  if (!file) Log::Error("Cannot append to " + FilePath().string());
}

}  // namespace platform
