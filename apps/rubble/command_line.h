// The game's command line: how the window or headless run goes, the mode and nickname to play with,
// and an online start (host or join, directly or through the lobby service).
#pragma once

#include <optional>
#include <string>

#include "frontend/direct_start.h"
#include "modes/gamemode_manager.h"
#include "platform/app/application.h"

struct CommandLine {
  platform::AppOptions app;
  GamemodeManager::Gamemode mode = GamemodeManager::Gamemode::Demolition;
  bool modeGiven = false;
  std::optional<std::string> name;
  // Play with the VR camera rig: the HUD floats in the world in front of it.
  bool vr = false;
  std::optional<std::string> lobbyUrl;
  std::optional<DirectStartOptions> online;
  // A custom map file to report on instead of playing (in Building unless a mode is given).
  std::optional<std::string> mapReport;
};

// Fills `line` from the arguments; the exit status when the program should stop at once (0 after
// --help, 2 for options it cannot use, each with a line on stderr saying why).
std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& line);
