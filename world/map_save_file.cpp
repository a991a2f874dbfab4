#include "world/map_save_file.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/store/files.h"
#include "world/map_name.h"

namespace {

// The shortest decimal that reads back as the same float, so 0.2f is written 0.2 and not as the
// double it widens to (0.20000000298023224).
double Shortest(float value) {
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::strtod(std::string(text, written.ptr).c_str(), nullptr);
}

nlohmann::ordered_json VectorJson(const Vector3D& v) {
  return {{"x", Shortest(v.x)}, {"y", Shortest(v.y)}, {"z", Shortest(v.z)}};
}

// Each note as a warning; a hostile file with thousands of bad records gives a bounded number of lines.
void LogNotes(const std::vector<std::string>& notes, const std::filesystem::path& path) {
  constexpr std::size_t kShown = 20;
  for (std::size_t i = 0; i < notes.size() && i < kShown; ++i) platform::Log::Warning(notes[i] + " " + path.string());
  if (notes.size() > kShown) {
    platform::Log::Warning(std::to_string(notes.size() - kShown) + " more records left out of " + path.string());
  }
}

}  // namespace

nlohmann::ordered_json MapSaveFile::ToJson() const {
  nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
  for (const MapBlockSave& b : blockSaves) {
    blocks.push_back({{"id", b.id},
                      {"materialId", b.materialId},
                      {"position", VectorJson(b.position)},
                      {"rotation", VectorJson(b.rotation)},
                      {"scale", VectorJson(b.scale)}});
  }
  nlohmann::ordered_json spawns = nlohmann::ordered_json::array();
  for (const Vector3D& p : spawnPoints) spawns.push_back(VectorJson(p));
  return {{"FileName", FileName},         {"sceneid", sceneid},           {"blockSaves", blocks},
          {"spawnPoints", spawns},        {"sunRotation", VectorJson(sunRotation)},
          {"skybox", skybox},             {"sunIntensity", Shortest(sunIntensity)}, {"SunR", SunR},
          {"SunG", SunG},                 {"SunB", SunB},                 {"SupportsSiege", SupportsSiege}};
}

std::string MapSaveFile::Serialize() const {
  return ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool MapSaveFile::Write(const std::filesystem::path& path) const { return platform::WriteFileAtomically(path, Serialize()); }

std::optional<MapSaveFile> MapSaveFile::Read(const std::filesystem::path& path, const std::string& listedName,
                                             std::string& error, std::vector<std::string>* warnings) {
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (!sizeError && size > kMaxFileBytes) {
    error = "the file is over 16 MB (" + std::to_string(size) + " bytes)";
    return std::nullopt;
  }
  platform::ReadResult<std::string> text = platform::ReadTextFile(path);
  if (!text) {
    error = text.error;
    return std::nullopt;
  }
  std::vector<std::string> notes;
  std::optional<MapSaveFile> file = Parse(*text.value, path.filename().string(), error, &notes);
  if (!file) return std::nullopt;
  if (!map_name::Allowed(file->FileName)) {
    notes.push_back("the stored name \"" + std::string(platform::text::CutUtf8(platform::text::ReplaceInvalid(file->FileName), 64)) +
                    "\" is not a map name; using \"" + listedName + "\"");
    file->FileName = listedName;
  }
  LogNotes(notes, path);
  if (warnings) warnings->insert(warnings->end(), notes.begin(), notes.end());
  return file;
}
