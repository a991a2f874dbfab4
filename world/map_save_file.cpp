#include "world/map_save_file.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/store/files.h"
#include "world/map_name.h"

namespace {

// The shortest decimal that reads back as the same float, so 0.2f is written 0.2 and not as the
// double it widens to (0.20000000298023224); a whole number keeps a ".0" so it reads as a fraction
// member anywhere, and a value that is no number is written null, as JSON has no such number.
void AppendFloat(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  const std::string_view digits(text, static_cast<std::size_t>(written.ptr - text));
  out += digits;
  if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// `key` is the member's name and colon, or empty inside a list.
void AppendVector(std::string& out, const char* key, const Vector3D& v) {
  out += key;
  out += "{\"x\":";
  AppendFloat(out, v.x);
  out += ",\"y\":";
  AppendFloat(out, v.y);
  out += ",\"z\":";
  AppendFloat(out, v.z);
  out += '}';
}

void AppendMember(std::string& out, const char* key, std::int64_t value) {
  out += key;
  out += std::to_string(value);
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

// Written straight into one string: a tree of JSON values for 5,000 blocks costs more to build and
// free than the text itself.
std::string MapSaveFile::Serialize() const {
  constexpr std::size_t kBlockBytes = 170;
  std::string out;
  out.reserve(256 + blockSaves.size() * kBlockBytes + spawnPoints.size() * 40);
  out += "{\"FileName\":";
  out += nlohmann::json(FileName).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  AppendMember(out, ",\"sceneid\":", sceneid);
  out += ",\"blockSaves\":[";
  for (std::size_t i = 0; i < blockSaves.size(); ++i) {
    const MapBlockSave& b = blockSaves[i];
    out += i ? ",{" : "{";
    AppendMember(out, "\"id\":", b.id);
    AppendMember(out, ",\"materialId\":", b.materialId);
    AppendVector(out, ",\"position\":", b.position);
    AppendVector(out, ",\"rotation\":", b.rotation);
    AppendVector(out, ",\"scale\":", b.scale);
    out += '}';
  }
  out += "],\"spawnPoints\":[";
  for (std::size_t i = 0; i < spawnPoints.size(); ++i) {
    out += i ? "," : "";
    AppendVector(out, "", spawnPoints[i]);
  }
  out += ']';
  AppendVector(out, ",\"sunRotation\":", sunRotation);
  AppendMember(out, ",\"skybox\":", skybox);
  out += ",\"sunIntensity\":";
  AppendFloat(out, sunIntensity);
  AppendMember(out, ",\"SunR\":", SunR);
  AppendMember(out, ",\"SunG\":", SunG);
  AppendMember(out, ",\"SunB\":", SunB);
  out += ",\"SupportsSiege\":";
  out += SupportsSiege ? "true}" : "false}";
  return out;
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
