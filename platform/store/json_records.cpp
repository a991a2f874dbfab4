/*
 * Reads and writes JSON files on top of the text file helpers, turning parser exceptions into
 * ReadResult errors. A read goes from ReadTextFile to ParseJson, which replaces the library's own
 * position with one that starts with the source name. A write serialises the whole value first and
 * then hands it to the atomic writer.
 */
#include "platform/store/json_records.h"

#include <algorithm>

#include "platform/store/files.h"

namespace platform {
namespace {

// "name:line:column" of the byte the parser stopped at; `byte` counts from 1.
std::string Position(std::string_view text, std::string_view sourceName, std::size_t byte) {
  // Turns the 1-based byte into an index clamped to the text, as the parser may stop one past the
  // end: "[1, 2" stops at byte 6, giving index 5 and column 6.
  std::size_t index = std::min(byte > 0 ? byte - 1 : 0, text.size());
  std::string_view before = text.substr(0, index);
  std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  std::size_t lineStart = before.rfind('\n');
  std::size_t column = index - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
  return std::string(sourceName) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// The library's message without its "[json.exception...] parse error at line L, column C: " prefix,
// which the position already says.
std::string_view Reason(std::string_view what) {
  // Searching from "column " skips earlier colons; later ones stay in the message.
  std::size_t column = what.find("column ");
  std::size_t colon = what.find(": ", column == std::string_view::npos ? 0 : column);
  return colon == std::string_view::npos ? what : what.substr(colon + 2);
}

}  // namespace

ReadResult<nlohmann::json> ParseJson(std::string_view text, std::string_view sourceName) {
  ReadResult<nlohmann::json> result;
  try {
    result.value = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    result.error = Position(text, sourceName, e.byte) + ": " + std::string(Reason(e.what()));
  } catch (const std::exception& e) {
    // Errors other than parse errors carry no byte offset, so only the source is named.
    result.error = std::string(sourceName) + ": " + e.what();
  }
  return result;
}

ReadResult<nlohmann::json> ReadJsonFile(const std::filesystem::path& path) {
  ReadResult<std::string> text = ReadTextFile(path);
  // Passes `missing` on, so callers can still tell an absent file from a broken one.
  if (!text) return {std::nullopt, text.error, text.missing};
  return ParseJson(*text.value, path.string());
}

bool WriteJsonFile(const std::filesystem::path& path, const nlohmann::json& value) {
  // `false` keeps non-ASCII text readable instead of escaping it; the default error handler would
  // throw on invalid UTF-8.
  std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  return WriteFileAtomically(path, text);
}

}  // namespace platform
