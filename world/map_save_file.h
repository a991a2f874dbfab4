// One custom map as saved on the device: the level it is built on, its blocks, its spawn points and
// whether it can be played in Siege. The file is this record as compact JSON, members in this order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "world/map_block_save.h"
#include "world/vector3d.h"

struct MapSaveFile {
  std::string FileName;
  // Build index of the built-in level the map is built on.
  std::int32_t sceneid = 0;
  std::vector<MapBlockSave> blockSaves;
  std::vector<Vector3D> spawnPoints;
  // Nothing sets or reads the sun and sky members; they are kept so that files stay as written.
  Vector3D sunRotation;
  std::int32_t skybox = 0;
  float sunIntensity = 0;
  std::uint8_t SunR = 0;
  std::uint8_t SunG = 0;
  std::uint8_t SunB = 0;
  // The map holds at least one "Siege Supplies" block and one "Siege op. spawnpoint" block.
  bool SupportsSiege = false;

  MapSaveFile() = default;
  explicit MapSaveFile(std::string name) : FileName(std::move(name)) {}

  // The record as the file holds it.
  nlohmann::ordered_json ToJson() const;
  std::string Serialize() const { return ToJson().dump(); }
  // The record of a file's text; a missing member reads as empty or zero. None, with `error` set to
  // one line saying why, when the text is not JSON, not an object, or holds a member of the wrong type.
  static std::optional<MapSaveFile> Parse(std::string_view text, std::string_view sourceName, std::string& error);
};
