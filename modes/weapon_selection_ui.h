// One row of Deathmatch's weapon choice: a weapon's icon and name, and an outline while it is chosen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class WeaponSelectionUi : public platform::Behaviour {
 public:
  // The row's number in its list.
  std::int32_t id = 0;
  // The row belongs to the primary list.
  bool Primary = false;
  platform::Ref<platform::Image> Icon;
  platform::Ref<platform::Text> NameText;
  platform::Ref<platform::GameObject> SelectionOutline;

  void Setup(std::int32_t id, const std::string& Name, const std::string& icon, bool primary);
  // The row's button: chooses this row in the window it belongs to.
  void OnClicked();
  void EnableSelection();
  void DisableSelection();
};
