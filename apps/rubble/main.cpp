// The game's entry point: reads the command line and runs the application loop.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "platform/app/application.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"

namespace {

void PrintUsage() {
  std::puts(
      "usage: rubble [--headless] [--frames N] [--scene NAME] [--screenshot FILE]\n"
      "  --headless         run without a window\n"
      "  --frames N         stop after N frames\n"
      "  --scene NAME       open the scene NAME instead of the main menu\n"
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

// A scene named on the command line is played as a single-player match; the menu starts none.
void SetUpGame(platform::World& world, const platform::AppOptions& options) {
  RegisterGameTypes(platform::TypeRegistry::Instance());
  if (!options.scene.empty() && platform::Content::BuildIndexOf(options.scene) != 0) StartSinglePlayerSession(world);
}

}  // namespace

int main(int argc, char** argv) {
  platform::AppOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--frames" && hasValue && ParseFrames(argv[i + 1], options.frames)) {
      ++i;
    } else if (arg == "--scene" && hasValue) {
      options.scene = argv[++i];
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
  return platform::Application::Run(options, [&options](platform::World& world) { SetUpGame(world, options); });
}
