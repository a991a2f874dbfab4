/*
 * Loads a catalogue and converts between row pointers and indices. Row pointers are addresses
 * inside Items, so they last only until that vector is reallocated or replaced.
 */
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "world/build_item.h"

BuildItemsData BuildItemsData::Load(const std::filesystem::path& table) {
  BuildItemsData data;
  std::optional<nlohmann::json> json = platform::Content::ReadJson(table);
  if (!json) return data;
  platform::LoadContext context;
  context.file = table.string();
  if (!platform::FieldCodec<BuildItemsData>::Read(data, *json, context)) {
    platform::Log::Error(table.string() + ": " + context.error);
    // A failed read may have filled part of data, so a fresh catalogue is returned instead.
    return {};
  }
  return data;
}

int BuildItemsData::IndexOf(const BuildItem* row) const {
  // Rows are matched by address, so an equal copy held elsewhere gives -1.
  if (!row || Items.empty() || row < Items.data() || row >= Items.data() + Items.size()) return -1;
  return static_cast<int>(row - Items.data());
}

const BuildItem* BuildItemsData::At(int index) const {
  if (index < 0 || index >= static_cast<int>(Items.size())) return nullptr;
  return &Items[static_cast<std::size_t>(index)];
}
