/*
 * Keeps the player's choice of block, paint and thickness and shows it in the menus. Awake loads
 * the catalogues first; in Building mode FillMenus then creates the entries and only afterwards
 * selects the first rows, because outlines are reached through the entry stored in each row.
 * Selections and entries hold pointers to catalogue rows, so Items must not be resized or replaced
 * once the menus are filled. The block choice and thickness are also passed to Building when there
 * is one.
 */
#include "world/build_menu.h"

#include "core/ui_buttons.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "world/build_menu_item.h"
#include "world/building.h"

// Corrects by one turn only, which is enough for single steps: 0 turned left is -22.5 and becomes
// 337.5, 360 turned right is 382.5 and becomes 22.5.
float BuildMenu::WrapRotation(float degrees) {
  if (degrees < 0) return degrees + 360;
  if (degrees > 360) return degrees - 360;
  return degrees;
}

void BuildMenu::SetThickness(float slider) {
  BlockThickness = slider / 10;
  if (Building* building = Building::instance.Get().Get()) building->UpdateThickness();
}

void BuildMenu::SortBlocks(int typeId) {
  platform::Transform* content = Content.Get();
  if (!content) return;
  for (int i = 0; i < content->ChildCount(); ++i) {
    platform::GameObject& entry = content->GetChild(i)->gameObject();
    // A child without a BuildMenuItem has no type to match and is hidden under every tab.
    const BuildMenuItem* shown = entry.GetComponent<BuildMenuItem>();
    entry.SetActive(shown && static_cast<int>(shown->type) == typeId);
  }
}

void BuildMenu::Select(const BuildItem* itm) {
  Selected = itm;
  if (Building* building = Building::instance.Get().Get()) building->SetBuildGhost(itm);
  ShowOutlines(blocks, itm);
}

void BuildMenu::SelectMaterial(const BuildItem* itm) {
  SelectedMaterial = itm;
  ShowOutlines(materials, itm);
}

void BuildMenu::ShowOutlines(const BuildItemsData& catalogue, const BuildItem* selected) {
  for (const BuildItem& row : catalogue.Items) {
    // Rows are compared by address, so a null selection switches every outline off. Rows that
    // never got an entry are skipped.
    if (BuildMenuItem* entry = row.instance.Get()) platform::SetActive(entry->Outline, &row == selected);
  }
}

bool BuildMenu::BuildMenuOpened() const {
  const platform::GameObject* menu = platform::ChildObject(transform(), 0);
  return menu && menu->ActiveSelf();
}

bool BuildMenu::MaterialMenuOpened() const {
  const platform::GameObject* menu = platform::ChildObject(transform(), 1);
  return menu && menu->ActiveSelf();
}

void BuildMenu::ToggleMenu() { Toggle(0, 1); }

void BuildMenu::ToggleMaterialMenu() { Toggle(1, 0); }

void BuildMenu::Toggle(int open, int close) {
  platform::GameObject* flipped = platform::ChildObject(transform(), open);
  if (flipped) flipped->SetActive(!flipped->ActiveSelf());
  if (platform::GameObject* other = platform::ChildObject(transform(), close)) other->SetActive(false);
  // Read after the flip, so the cursor follows the new state: free while the menu is open, locked
  // when it was just closed or does not exist.
  if (flipped && flipped->ActiveSelf()) {
    UiButtons::UnlockAndShowCursor();
  } else {
    UiButtons::LockAndHideCursor();
  }
}

void BuildMenu::Awake() {
  instance = this;
  if (blocks.Items.empty()) blocks = BuildItemsData::Load(kBlocksTable);
  if (materials.Items.empty()) materials = BuildItemsData::Load(kMaterialsTable);
  if (GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Building) {
    FillMenus();
  } else {
    RotateWithPlayer = true;
  }
}

void BuildMenu::FillMenus() {
  FillMenu(blocks, Content.Get(), "Ui/BuildMenuItem");
  FillMenu(materials, MaterialContent.Get(), "Ui/BuildMenuItemM");
  if (blocks.Items.empty()) platform::Log::Warning("The block catalogue is empty: nothing to build");
  // With an empty catalogue At gives null, which leaves nothing selected.
  Select(blocks.At(0));
  SelectMaterial(materials.At(0));
}

void BuildMenu::FillMenu(BuildItemsData& catalogue, platform::Transform* parent, const char* entryTemplate) {
  for (BuildItem& row : catalogue.Items) {
    platform::GameObject* entry = platform::Content::Instantiate(entryTemplate, parent);
    BuildMenuItem* item = entry ? entry->GetComponent<BuildMenuItem>() : nullptr;
    // A row whose entry could not be made stays in the catalogue and keeps its index; it just has
    // no button.
    if (!item) continue;
    item->Setup(&row);
    row.instance = item;
  }
}
