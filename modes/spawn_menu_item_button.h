// One button of the spawn menu's grid, made from "Ui/SpawnItem": child 0 shows the item's picture
// and child 2 its name; a tap places the item.
#pragma once

#include "modes/spawn_menu.h"
#include "platform/object/behaviour.h"

class SpawnMenuItemButton : public platform::Behaviour {
 public:
  SpawnMenuItem item;

  void SetItem(const SpawnMenuItem& itm);
  void OnClicked();
};
