/*
 * Fills a weapon row and passes its click to the DeathmatchWeaponSelection above it in the
 * hierarchy. The row only reports its id, and Primary decides which of the window's two methods
 * gets it.
 */
#include "modes/weapon_selection_ui.h"

#include "modes/deathmatch_weapon_selection.h"

void WeaponSelectionUi::Setup(std::int32_t rowId, const std::string& Name, const std::string& icon, bool primary) {
  // A row starts without its outline, even when it is set up again.
  DisableSelection();
  if (NameText) NameText->text = Name;
  if (Icon) Icon->sprite = icon;
  id = rowId;
  Primary = primary;
}

void WeaponSelectionUi::OnClicked() {
  DeathmatchWeaponSelection* window = GetComponentInParent<DeathmatchWeaponSelection>();
  if (!window) return;
  if (Primary) {
    window->PrimaryWeaponSelected(id);
  } else {
    window->SecondaryWeaponSelected(id);
  }
}

void WeaponSelectionUi::EnableSelection() {
  if (SelectionOutline) SelectionOutline->SetActive(true);
}

void WeaponSelectionUi::DisableSelection() {
  if (SelectionOutline) SelectionOutline->SetActive(false);
}
