// The headless map report: one custom map file read with the game's reader, its level loaded as a
// single-player host, its blocks built and the navigation mesh baked, and what happened printed as
// one JSON object.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "modes/gamemode_manager.h"

// Exit statuses of the report: 0 when the map loaded, 3 when the file was refused, 1 when an
// accepted map's level did not come up.
constexpr int kMapReportLoaded = 0;
constexpr int kMapReportRefused = 3;
constexpr int kMapReportNotLoaded = 1;

// Works in a fresh temporary data folder, so the player's own maps and settings are never touched.
int RunMapReport(const std::filesystem::path& file, GamemodeManager::Gamemode mode, std::ostream& out);
