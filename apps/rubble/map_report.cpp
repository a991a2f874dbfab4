#include "apps/rubble/map_report.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/rubble/game_types.h"
#include "frontend/map_selection_screen.h"
#include "frontend/server_lobby_ui.h"
#include "platform/base/log.h"
#include "platform/nav/nav_world.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/store/test_folder.h"
#include "world/build_menu.h"
#include "world/building.h"
#include "world/destruction_manager.h"
#include "world/map_creator.h"

namespace {

using Clock = std::chrono::steady_clock;
using Report = nlohmann::ordered_json;

constexpr float kFrame = 0.02f;
// The menu's loading routine waits a second before the level loads; this is ample beyond it.
constexpr int kMostLoadFrames = 500;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Print(std::ostream& out, const Report& report, int status) {
  out << report.dump(2, ' ', false, Report::error_handler_t::replace) << '\n';
  return status;
}

int Refuse(std::ostream& out, Report& report, const std::string& reason) {
  report["accepted"] = false;
  report["reason"] = reason;
  return Print(out, report, kMapReportRefused);
}

// A hostile map can skip every one of 100,000 blocks; the report names the first skips and counts all.
constexpr std::size_t kMostNamedSkips = 100;

// The warnings and errors written since the capture began, in order, and how many there were.
void AddSkips(Report& report, const platform::LogCapture& log) {
  std::vector<std::string> named;
  std::size_t count = 0;
  for (const platform::LogLine& line : log.Lines()) {
    if (line.level == platform::LogLevel::Info) continue;
    if (++count <= kMostNamedSkips) named.push_back(line.text);
  }
  report["skipped"] = named;
  report["skippedLines"] = count;
}

// The menu's own list of built-in levels decides whether the map's level exists, as in the map list.
const Map* LevelOf(const MapSaveFile& record) {
  const MapSelectionScreen* screen = MapSelectionScreen::instance.Get().Get();
  if (!screen) return nullptr;
  const auto level = std::find_if(screen->Maps.begin(), screen->Maps.end(),
                                  [&](const Map& m) { return m.MapSceneId == record.sceneid; });
  return level == screen->Maps.end() ? nullptr : &*level;
}

// Plays the map from the menu's list as Play alone would, until its level has run one frame. The
// record handed to the loading routine holds no blocks: the report builds them itself, so that the
// lines of that build alone are its skips (the menu's online services write lines of their own).
bool LoadLevel(platform::World& world, const MapSaveFile& record, const std::string& level) {
  Map map(record.FileName, record.sceneid, "", true);
  map.saveFile = std::make_shared<MapSaveFile>(record);
  map.saveFile->blockSaves.clear();
  MapSelectionScreen& screen = *MapSelectionScreen::instance.Get();
  screen.OnMapSelected(map);
  MapCreator::MapFirstCreated = false;
  screen.OnPlayButtonPressed();
  for (int frame = 0; frame < kMostLoadFrames && world.ActiveScene().name != level; ++frame) world.StepFrames(1, kFrame);
  if (world.ActiveScene().name != level) return false;
  world.StepFrames(1, kFrame);
  return BuildMenu::instance.Get().Get() != nullptr;
}

// The host's build of the saved blocks, as the build menu does when it starts on the network, with
// the current map given its blocks back.
void BuildBlocks(Report& report, const MapSaveFile& record) {
  if (const std::shared_ptr<MapSaveFile>& current = MapCreator::CurrentSaveFile.Get()) {
    current->blockSaves = record.blockSaves;
  }
  platform::LogCapture buildLog;
  const Clock::time_point start = Clock::now();
  BuildMenu::instance.Get()->LoadMapSave(record.blockSaves);
  report["buildMs"] = MillisecondsSince(start);
  const Building* building = Building::instance.Get().Get();
  report["blocks"] = building ? building->mapBlocks.size() : 0;
  AddSkips(report, buildLog);
}

}  // namespace

int RunMapReport(const std::filesystem::path& file, GamemodeManager::Gamemode mode, std::ostream& out) {
  platform::TestFolder data;
  platform::ScopedEnv dataEnv("RUBBLE_DATA_DIR", data.Path().string());
  platform::Log::SetEcho(false);
  Report report;
  report["file"] = file.string();
  report["accepted"] = false;
  report["mode"] = GamemodeManager::GamemodeName(mode);

  std::string error;
  std::vector<std::string> dropped;
  const std::optional<MapSaveFile> record = MapSaveFile::Read(file, file.stem().string(), error, &dropped);
  if (!record) return Refuse(out, report, error);
  report["name"] = record->FileName;
  report["sceneid"] = record->sceneid;

  platform::World world("report");
  platform::World::Scope scope(world);
  RegisterAllTypesOnce();
  platform::Content::InstallSceneLoader();
  world.LoadScene("MainMenu");
  world.StepFrames(2, kFrame);
  const Map* level = LevelOf(*record);
  if (!level) return Refuse(out, report, "the map's sceneid " + std::to_string(record->sceneid) + " names no level");
  const std::string levelName = ServerLobbyUi::NameFromIndex(record->sceneid);
  report["accepted"] = true;
  report["level"] = levelName;
  report["records"] = record->blockSaves.size();
  report["dropped"] = dropped;

  GamemodeManager::CurrentGamemode = mode;
  const Clock::time_point loadStart = Clock::now();
  const bool loaded = LoadLevel(world, *record, levelName);
  report["loadMs"] = MillisecondsSince(loadStart);
  report["loaded"] = loaded;
  if (!loaded) return Print(out, report, kMapReportNotLoaded);
  BuildBlocks(report, *record);
  report["structures"] = DestructionManager::structures.Get().size();
  report["spawnPoints"] = record->spawnPoints.size();
  report["SupportsSiege"] = record->SupportsSiege;

  const Clock::time_point bakeStart = Clock::now();
  BuildMenu::instance.Get()->CreateNavmesh();
  platform::NavWorld& nav = world.GetSystem<platform::NavWorld>();
  nav.Flush();
  report["bakeMs"] = MillisecondsSince(bakeStart);
  report["navmeshTiles"] = nav.LastBakedTiles().size();
  return Print(out, report, kMapReportLoaded);
}
