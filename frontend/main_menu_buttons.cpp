/*
 * Keeps one of the menu's panels visible at a time and ties two side effects to the switches.
 * Entering the mode choice drops the current map, and entering the Building choice looks through
 * the maps folder again to decide about the edit button.
 */
#include "frontend/main_menu_buttons.h"

#include <string>

#include "platform/object/game_object.h"
#include "platform/store/files.h"
#include "world/map_creator.h"

void MainMenuButtons::ShowOnly(const platform::Ref<platform::GameObject>& panel) {
  for (const auto* each : {&MainButtons, &GamemodeSelectionButtons, &BuildingModeSelection}) {
    if (*each) (*each)->SetActive(each->Get() == panel.Get());
  }
}

void MainMenuButtons::ToMainButtons() { ShowOnly(MainButtons); }

void MainMenuButtons::OpenModeSelection() {
  // Starting a map later keeps the current file while MapFirstCreated is set, so both are cleared
  // here to let the next selected map supply its own file.
  MapCreator::CurrentSaveFile = nullptr;
  MapCreator::MapFirstCreated = false;
  ShowOnly(GamemodeSelectionButtons);
}

void MainMenuButtons::OpenBuildingModeSelection() {
  ShowOnly(BuildingModeSelection);
  // Hidden before the search, so a button shown on an earlier visit does not stay when no file
  // matches.
  if (BuildingModeEditButton) BuildingModeEditButton->SetActive(false);
  const std::filesystem::path folder = MapCreator::GetMapsFolder();
  for (const std::string& name : platform::ListFiles(folder)) {
    if ((folder / name).string().find(".lwk") == std::string::npos) continue;
    if (BuildingModeEditButton) BuildingModeEditButton->SetActive(true);
    return;
  }
}
