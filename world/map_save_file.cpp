#include "world/map_save_file.h"

#include <charconv>
#include <cstdlib>
#include <exception>
#include <string>
#include <stdexcept>
#include <type_traits>

#include "platform/store/json_records.h"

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

// The JSON library would turn true into 1; a map file holds numbers and flags each in its own type.
template <class T>
void ReadMember(const nlohmann::json& object, const char* name, T& out) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) throw std::invalid_argument(std::string("\"") + name + "\" is not true or false");
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (!it->is_number()) throw std::invalid_argument(std::string("\"") + name + "\" is not a number");
  }
  out = it->get<T>();
}

Vector3D ReadVector(const nlohmann::json& value) {
  Vector3D v;
  if (!value.is_object()) throw std::invalid_argument("a vector is not an object");
  ReadMember(value, "x", v.x);
  ReadMember(value, "y", v.y);
  ReadMember(value, "z", v.z);
  return v;
}

void ReadVectorMember(const nlohmann::json& object, const char* name, Vector3D& out) {
  if (const auto it = object.find(name); it != object.end() && !it->is_null()) out = ReadVector(*it);
}

template <class T, class F>
void ReadList(const nlohmann::json& object, const char* name, std::vector<T>& out, F readOne) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return;
  if (!it->is_array()) throw std::invalid_argument(std::string("\"") + name + "\" is not a list");
  for (const nlohmann::json& entry : *it) out.push_back(readOne(entry));
}

MapBlockSave ReadBlock(const nlohmann::json& value) {
  if (!value.is_object()) throw std::invalid_argument("a block is not an object");
  MapBlockSave block;
  ReadMember(value, "id", block.id);
  ReadMember(value, "materialId", block.materialId);
  ReadVectorMember(value, "position", block.position);
  ReadVectorMember(value, "rotation", block.rotation);
  ReadVectorMember(value, "scale", block.scale);
  return block;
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

std::optional<MapSaveFile> MapSaveFile::Parse(std::string_view text, std::string_view sourceName, std::string& error) {
  platform::ReadResult<nlohmann::json> parsed = platform::ParseJson(text, sourceName);
  if (!parsed) {
    error = parsed.error;
    return std::nullopt;
  }
  const nlohmann::json& root = *parsed.value;
  if (!root.is_object()) {
    error = "the text is not a map record (not a JSON object)";
    return std::nullopt;
  }
  try {
    MapSaveFile file;
    ReadMember(root, "FileName", file.FileName);
    ReadMember(root, "sceneid", file.sceneid);
    ReadList(root, "blockSaves", file.blockSaves, ReadBlock);
    ReadList(root, "spawnPoints", file.spawnPoints, ReadVector);
    ReadVectorMember(root, "sunRotation", file.sunRotation);
    ReadMember(root, "skybox", file.skybox);
    ReadMember(root, "sunIntensity", file.sunIntensity);
    ReadMember(root, "SunR", file.SunR);
    ReadMember(root, "SunG", file.SunG);
    ReadMember(root, "SunB", file.SunB);
    ReadMember(root, "SupportsSiege", file.SupportsSiege);
    return file;
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}
