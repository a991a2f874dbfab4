// The game's entry point: reads the command line and runs the application loop.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "frontend/map_selection_screen.h"
#include "modes/gamemode_manager.h"
#include "platform/app/application.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"

namespace {

void PrintUsage() {
  std::puts(
      "usage: rubble [--headless] [--frames N] [--scene NAME] [--mode NAME] [--screenshot FILE]\n"
      "  --headless         run without a window\n"
      "  --frames N         stop after N frames\n"
      "  --scene NAME       open the scene NAME instead of the main menu\n"
      "  --mode NAME        play in the mode NAME: Demolition, Siege, Building or Deathmatch\n"
      "  --screenshot FILE  write the last frame drawn to FILE as a PNG");
}

bool ParseFrames(std::string_view text, int& out) {
  const std::string digits(text);
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 10);
  if (!end || *end != '\0' || value < 0 || value > 100000000) return false;
  out = static_cast<int>(value);
  return true;
}

bool ParseMode(std::string_view text, GamemodeManager::Gamemode& out) {
  const std::optional<GamemodeManager::Gamemode> mode = GamemodeManager::ParseGamemode(text);
  if (mode) out = *mode;
  return mode.has_value();
}

// A scene named on the command line is played as a single-player match; the menu starts none.
void SetUpGame(platform::World& world, const platform::AppOptions& options, GamemodeManager::Gamemode mode) {
  RegisterGameTypes(platform::TypeRegistry::Instance());
  {
    platform::World::Scope scope(world);
    GamemodeManager::CurrentGamemode = mode;
    MapSelectionScreen::selectedMap.Get().MapName = options.scene;
  }
  if (!options.scene.empty() && platform::Content::BuildIndexOf(options.scene) != 0) StartSinglePlayerSession(world);
}

}  // namespace

int main(int argc, char** argv) {
  platform::AppOptions options;
  GamemodeManager::Gamemode mode = GamemodeManager::Gamemode::Demolition;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--frames" && hasValue && ParseFrames(argv[i + 1], options.frames)) {
      ++i;
    } else if (arg == "--scene" && hasValue) {
      options.scene = argv[++i];
    } else if (arg == "--mode" && hasValue && ParseMode(argv[i + 1], mode)) {
      ++i;
    } else if (arg == "--screenshot" && hasValue) {
      options.screenshot = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      PrintUsage();
      return 0;
    } else {
      std::fprintf(stderr, "rubble: unknown or incomplete option \"%s\"\n", argv[i]);
      PrintUsage();
      return 2;
    }
  }
  platform::Log::Info("Rubble starting");
  return platform::Application::Run(options, [&options, mode](platform::World& world) { SetUpGame(world, options, mode); });
}
