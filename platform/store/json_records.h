// JSON records on disk: parse errors come back as values naming the file, line and column.
#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/store/read_result.h"

namespace platform {

// `sourceName` names the text in the error, e.g. its file: "prefs.json:3:7: syntax error ...".
ReadResult<nlohmann::json> ParseJson(std::string_view text, std::string_view sourceName);
ReadResult<nlohmann::json> ReadJsonFile(const std::filesystem::path& path);

// Pretty JSON written atomically; texts that are not valid UTF-8 are written with U+FFFD in place
// of the broken bytes. Logs and returns false on failure.
bool WriteJsonFile(const std::filesystem::path& path, const nlohmann::json& value);

}  // namespace platform
