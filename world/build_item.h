// One row of the block or material catalogue of building, and the catalogue itself. The same row type
// serves both catalogues; a row's index is its id in map files and on the wire, so rows are only ever
// appended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/object/field_codec.h"
#include "platform/object/ref.h"
#include "platform/render/material.h"

class BuildMenuItem;

// The AI wall box of a block, in the block's local space.
struct BuildItemAiWall {
  platform::Vector3 pos{0, 0, 0};
  platform::Vector3 rot{0, 0, 0};  // Euler degrees
  platform::Vector3 scl{1, 1, 1};
};

struct BuildItem {
  // The block menu's tab of a row.
  enum class BuildItemType { Block = 0, Prop = 1, Other = 2, Vehicle = 3 };

  std::string Name;
  std::string Icon;  // a texture by name; empty shows the paint instead
  platform::TemplateRef prefab;
  platform::MaterialPtr material;
  bool DontApplyMaterial = false;
  bool DontApplyThickness = false;
  BuildItemType ItemType = BuildItemType::Block;
  platform::Vector3 Offset{0, 0, 0};
  bool GenerateAiWall = false;
  BuildItemAiWall AiWall;
  // The row's menu entry, set when the menu is filled.
  platform::Ref<BuildMenuItem> instance;
};

struct BuildItemsData {
  std::vector<BuildItem> Items;

  // Reads a catalogue table ({"Items": [rows]}) under the content root; an unreadable table logs one
  // error line and gives an empty catalogue.
  static BuildItemsData Load(const std::filesystem::path& table);
  // The row's index, or -1 when the row is not in this catalogue.
  int IndexOf(const BuildItem* row) const;
  const BuildItem* At(int index) const;
};
