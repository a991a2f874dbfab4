// One custom map as saved on the device: the level it is built on, its blocks, its spawn points and
// whether it can be played in Siege. The file is this record as compact JSON, members in this order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  // Files over this size are refused unread; 5,000 blocks take under 1 MB.
  static constexpr std::uintmax_t kMaxFileBytes = 16u * 1024 * 1024;

  // The record as the file holds it: compact UTF-8, members in the file's order, every float as the
  // shortest decimal that reads back as the same float (text that is no UTF-8 written as U+FFFD).
  std::string Serialize() const;
  // Writes the file atomically, so a failed write keeps the old map; logs and returns false on failure.
  bool Write(const std::filesystem::path& path) const;

  // The record of a file's text. A missing member, or one of the wrong type, reads as empty or zero
  // (a block's index as -1). A block or spawn point with a number that is no finite float, a position
  // beyond 10,000 m or a scale beyond 100 is left out and described in `dropped`. None, with `error`
  // set to one line saying why, when the text is not JSON, nests deeper than four levels, is not an
  // object, or holds "blockSaves" or "spawnPoints" that is not a list.
  static std::optional<MapSaveFile> Parse(std::string_view text, std::string_view sourceName, std::string& error,
                                          std::vector<std::string>* dropped = nullptr);
  // Reads a map file: refused over kMaxFileBytes, parsed as above with each dropped record logged as a
  // warning (and added to `warnings`). A stored name that no new map could be given is replaced by
  // `listedName` (the file's own name), with a warning, so saving stays inside the maps folder.
  static std::optional<MapSaveFile> Read(const std::filesystem::path& path, const std::string& listedName,
                                         std::string& error, std::vector<std::string>* warnings = nullptr);
};
