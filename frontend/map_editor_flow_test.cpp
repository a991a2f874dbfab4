// The map editor from the menu, headless, with scripted fingers: name a new map, build on the chosen
// level, save from the pause panel, leave for the menu, edit the map (its blocks are back) and play it
// in Siege at its saved spawn points.
#include <gtest/gtest.h>

#include "core/networking.h"
#include "core/pause_menu.h"
#include "core/player_controller.h"
#include "frontend/map_editor_test_steps.h"
#include "frontend/menu_test_world.h"

namespace {

// Taps the object at `path`, failing the test when there is none.
void Tap(MenuTestWorld& menu, const std::string& path) {
  ASSERT_TRUE(menu.Shown(path)) << path;
  menu.Tap(path);
}

// Leaves the match as the pause menu's quit does: the session stops, then the menu loads.
void LeaveForTheMenu(MenuTestWorld& menu) {
  Networking::instance.Get()->StopNet();
  menu.Frames(1);
  menu.LoadMenu();
  ASSERT_EQ(menu.World().ActiveScene().name, "MainMenu");
}

TEST(MapEditorFlow, ANewMapIsBuiltSavedEditedAgainAndPlayedInSiegeAtItsSpawnPoints) {
  MenuTestWorld menu;
  Tap(menu, "Canvas/Buttons/MainButtons/Play");
  Tap(menu, "Canvas/Buttons/GamemodeSelectionButtons/Building");
  Tap(menu, "Canvas/Buttons/BuildingModeSelection/CreateNewMap");
  menu.Object("Canvas/MapCreator")->GetComponent<MapCreator>()->MapName->SetText("Yard");
  Tap(menu, "Canvas/MapCreator/Panel/Create");
  const Map level = MapSelectionScreen::selectedMap.Get();
  Tap(menu, "Canvas/MapSelection/Panel/Play");
  menu.Seconds(1.5f);
  ASSERT_EQ(menu.World().ActiveScene().name, level.MapName);
  ASSERT_NE(Building::instance.Get().Get(), nullptr);

  BuildNamedRow("Block", {20, 0.5f, 20});
  BuildNamedRow("Siege Supplies", {24, 0.4f, 20});
  BuildNamedRow("Siege op. spawnpoint", {-24, 0, -20});
  BuildNamedRow("Player spawnpoint", {16, 0, 12});
  PauseMenu::instance.Get()->ResumeOrPauseButton();
  Tap(menu, "Hud/PauseMenu/Panel/Buttons/SaveMap");
  std::string error;
  const std::optional<MapSaveFile> saved = MapSaveFile::Read(MapCreator::GetMapsFolder() / "Yard.lwk", "Yard", error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(saved->sceneid, level.MapSceneId);
  EXPECT_EQ(saved->blockSaves.size(), 4u);
  ASSERT_EQ(saved->spawnPoints.size(), 1u);
  EXPECT_NEAR(saved->spawnPoints[0].z, 12, 1e-4f);
  EXPECT_TRUE(saved->SupportsSiege);

  LeaveForTheMenu(menu);
  EXPECT_EQ(MapCreator::CurrentSaveFile.Get(), nullptr);
  Tap(menu, "Canvas/Buttons/MainButtons/Play");
  Tap(menu, "Canvas/Buttons/GamemodeSelectionButtons/Building");
  Tap(menu, "Canvas/Buttons/BuildingModeSelection/Edit");
  EXPECT_EQ(MapSelectionScreen::selectedMap.Get().MapName, "Yard");
  Tap(menu, "Canvas/MapSelection/Panel/Play");
  menu.Seconds(1.5f);
  ASSERT_EQ(menu.World().ActiveScene().name, level.MapName);
  const Building& edited = *Building::instance.Get();
  ASSERT_EQ(edited.mapBlocks.size(), 4u) << "the saved blocks are built again";
  EXPECT_NEAR(edited.mapBlocks[0].first->transform().Position().x, 20, 1e-4f);
  EXPECT_EQ(edited.mapBlocks[2].second.id, CatalogueRow(*BuildMenu::instance.Get(), "Siege op. spawnpoint"));

  LeaveForTheMenu(menu);
  Tap(menu, "Canvas/Buttons/MainButtons/Play");
  Tap(menu, "Canvas/Buttons/GamemodeSelectionButtons/Siege");
  const std::vector<Map> siege =
      MapSelectionScreen::ReadCustomMaps(MapCreator::GetMapsFolder(), GamemodeManager::Gamemode::Siege, menu.Screen().Maps);
  ASSERT_EQ(siege.size(), 1u) << "Siege lists a map holding both siege blocks";
  menu.Screen().OnMapSelected(siege[0]);
  Tap(menu, "Canvas/MapSelection/Panel/Play");
  menu.Seconds(2.0f);
  ASSERT_EQ(menu.World().ActiveScene().name, level.MapName);
  EXPECT_EQ(Building::instance.Get()->mapBlocks.size(), 4u);
  const PlayerController* player = PlayerController::instance.Get().Get();
  ASSERT_NE(player, nullptr);
  const platform::Vector3 at = player->transform().Position();
  EXPECT_NEAR(at.x, 16, 0.5f);
  EXPECT_NEAR(at.z, 12, 0.5f);
}

}  // namespace
