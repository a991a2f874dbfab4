/*
 * Resolves the maps folder under the data folder, asking for its creation on each call.
 */
#include "world/map_creator.h"

#include "platform/store/data_folder.h"
#include "platform/store/files.h"

std::filesystem::path MapCreator::GetMapsFolder() {
  std::filesystem::path folder = platform::DataFolder::Path() / "maps";
  platform::CreateDirectories(folder);
  return folder;
}
