// The game's entry point: reads the command line and runs the application loop.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "apps/rubble/command_line.h"
#include "apps/rubble/game_types.h"
#include "apps/rubble/map_report.h"
#include "apps/rubble/single_player_start.h"
#include "frontend/direct_start.h"
#include "frontend/main_menu.h"
#include "frontend/map_selection_screen.h"
#include "modes/gamemode_manager.h"
#include "platform/app/application.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"

namespace {

// The online start waits, kept across scene loads, until the menu is up.
void AddOnlineStart(platform::World& world, const DirectStartOptions& options) {
  platform::GameObject& holder = world.CreateGameObject("DirectStart");
  world.DontDestroyOnLoad(holder);
  holder.AddComponent<DirectStart>().options = options;
}

// A scene named on the command line is played as a single-player match; the menu starts none.
void SetUpGame(platform::World& world, const CommandLine& line) {
  RegisterGameTypes(platform::TypeRegistry::Instance());
  const std::string& scene = line.app.scene;
  {
    platform::World::Scope scope(world);
    GamemodeManager::CurrentGamemode = line.mode;
    MainMenu::NameFromCommandLine = line.name;
    Map& map = MapSelectionScreen::selectedMap.Get();
    map.MapName = scene;
    if (!scene.empty()) map.MapSceneId = platform::Content::BuildIndexOf(scene);
    if (line.online) AddOnlineStart(world, *line.online);
  }
  if (!scene.empty() && platform::Content::BuildIndexOf(scene) != 0) StartSinglePlayerSession(world);
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  if (const std::optional<int> status = ParseCommandLine(argc, argv, line)) return *status;
  if (line.mapReport) {
    return RunMapReport(*line.mapReport, line.modeGiven ? line.mode : GamemodeManager::Gamemode::Building, std::cout);
  }
  platform::Application::SetVrEnabled(line.vr);
  // The online services read the address when they are made.
  if (line.lobbyUrl) setenv("RUBBLE_LOBBY_URL", line.lobbyUrl->c_str(), 1);
  platform::Log::Info("Rubble starting");
  return platform::Application::Run(line.app, [&line](platform::World& world) { SetUpGame(world, line); });
}
