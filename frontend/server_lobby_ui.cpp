#include "frontend/server_lobby_ui.h"

#include <vector>

#include "platform/object/content.h"

std::string ServerLobbyUi::NameFromIndex(int buildIndex) {
  const std::vector<std::string> scenes = platform::Content::BuildList();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) return {};
  const std::string path = "scenes/" + scenes[static_cast<std::size_t>(buildIndex)] + ".json";
  const std::size_t start = path.rfind('/') + 1;
  const std::size_t dot = path.rfind('.');
  return path.substr(start, dot - start);
}
