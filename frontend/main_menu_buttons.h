// The menu's three button panels: the main buttons, the mode choice and the Building choice.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/ref.h"

class MainMenuButtons : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> MainButtons;
  platform::Ref<platform::GameObject> GamemodeSelectionButtons;
  platform::Ref<platform::GameObject> BuildingModeSelection;
  // Inside BuildingModeSelection: opens the custom maps for editing.
  platform::Ref<platform::GameObject> BuildingModeEditButton;

  void ToMainButtons();
  void OpenModeSelection();
  // Shows the edit button only when the maps folder holds a file whose path contains ".lwk", in
  // exactly that case (the map list itself ignores the case).
  void OpenBuildingModeSelection();

  void Awake() override { ToMainButtons(); }

 private:
  void ShowOnly(const platform::Ref<platform::GameObject>& panel);
};
