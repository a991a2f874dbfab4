// Analytics custom events, kept as JSON lines in "analytics.jsonl" of the data folder:
//   {"event":"Joined lobby by code","time":"2026-12-27T13:20:05Z","fields":{}}
#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

class Analytics {
 public:
  // `fields` must be a JSON object; anything else is logged and the event is not written.
  static void CustomEvent(std::string_view name, const nlohmann::json& fields = nlohmann::json::object());
  static std::filesystem::path FilePath();
};

}  // namespace platform
