// The game's entry point: reads the command line and runs the application loop.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "frontend/main_menu.h"
#include "frontend/map_selection_screen.h"
#include "modes/gamemode_manager.h"
#include "platform/app/application.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"

namespace {

// A picture asked for without a frame count is taken once the scene has drawn this many frames.
constexpr int kScreenshotFrames = 30;
constexpr long kMostFrames = 100000000;

void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: rubble [--headless] [--frames N] [--scene NAME] [--mode NAME] [--screenshot FILE] [--name NAME]\n"
      "  --headless         run without a window, until interrupted unless --frames is given\n"
      "  --frames N         stop after N frames\n"
      "  --scene NAME       open the scene NAME instead of the main menu\n"
      "  --mode NAME        play in the mode NAME: Demolition, Siege, Building or Deathmatch\n"
      "  --screenshot FILE  write the last frame drawn to FILE as a PNG and stop (after 30 frames\n"
      "                     unless --frames is given)\n"
      "  --name NAME        play under the nickname NAME for this run only (it is not stored)\n"
      "  --vr               play with the VR camera rig, the HUD floating in front of it\n",
      to);
}

bool ParseFrames(std::string_view text, int& out) {
  const std::string digits(text);
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || !end || *end != '\0' || value < 0 || value > kMostFrames) return false;
  out = static_cast<int>(value);
  return true;
}

// The scenes a player can open by name: the scene files of the content folder, sorted.
std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(platform::Content::Root() / "scenes", error)) {
    const std::filesystem::path& file = entry.path();
    if (file.extension() == ".json" && file.stem() != "index") names.push_back(file.stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// False, with the scenes listed, when no scene file has that name.
bool SceneExists(const std::string& scene) {
  const std::vector<std::string> names = SceneNames();
  if (std::find(names.begin(), names.end(), scene) != names.end()) return true;
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  std::fprintf(stderr, "rubble: no scene is named \"%s\"; the scenes are: %s\n", scene.c_str(), list.c_str());
  return false;
}

// Fills `options` from the arguments; the exit status when the program should stop at once.
std::optional<int> ParseArguments(int argc, char** argv, platform::AppOptions& options,
                                  GamemodeManager::Gamemode& mode, std::optional<std::string>& name) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takesValue = arg == "--frames" || arg == "--scene" || arg == "--mode" || arg == "--screenshot" ||
                            arg == "--name";
    if (takesValue && i + 1 >= argc) {
      std::fprintf(stderr, "rubble: %s needs a value\n", argv[i]);
      PrintUsage(stderr);
      return 2;
    }
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--vr") {
      platform::Application::SetVrEnabled(true);
    } else if (arg == "--frames") {
      if (!ParseFrames(argv[++i], options.frames)) {
        std::fprintf(stderr, "rubble: bad value \"%s\" for --frames: give a whole number from 0 to %ld\n", argv[i],
                     kMostFrames);
        return 2;
      }
    } else if (arg == "--scene") {
      options.scene = argv[++i];
    } else if (arg == "--mode") {
      const std::optional<GamemodeManager::Gamemode> named = GamemodeManager::ParseGamemode(argv[++i]);
      if (!named) {
        std::fprintf(stderr, "rubble: no mode is named \"%s\"\n", argv[i]);
        PrintUsage(stderr);
        return 2;
      }
      mode = *named;
    } else if (arg == "--screenshot") {
      options.screenshot = argv[++i];
    } else if (arg == "--name") {
      name = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "rubble: unknown option \"%s\"\n", argv[i]);
      PrintUsage(stderr);
      return 2;
    }
  }
  if (!options.screenshot.empty() && options.frames < 0) options.frames = kScreenshotFrames;
  if (!options.scene.empty() && !SceneExists(options.scene)) return 2;
  return std::nullopt;
}

// A scene named on the command line is played as a single-player match; the menu starts none.
void SetUpGame(platform::World& world, const platform::AppOptions& options, GamemodeManager::Gamemode mode,
               const std::optional<std::string>& name) {
  RegisterGameTypes(platform::TypeRegistry::Instance());
  {
    platform::World::Scope scope(world);
    GamemodeManager::CurrentGamemode = mode;
    MainMenu::NameFromCommandLine = name;
    Map& map = MapSelectionScreen::selectedMap.Get();
    map.MapName = options.scene;
    if (!options.scene.empty()) map.MapSceneId = platform::Content::BuildIndexOf(options.scene);
  }
  if (!options.scene.empty() && platform::Content::BuildIndexOf(options.scene) != 0) StartSinglePlayerSession(world);
}

}  // namespace

int main(int argc, char** argv) {
  platform::AppOptions options;
  GamemodeManager::Gamemode mode = GamemodeManager::Gamemode::Demolition;
  std::optional<std::string> name;
  if (const std::optional<int> status = ParseArguments(argc, argv, options, mode, name)) return *status;
  platform::Log::Info("Rubble starting");
  return platform::Application::Run(options,
                                    [&options, mode, &name](platform::World& world) { SetUpGame(world, options, mode, name); });
}
