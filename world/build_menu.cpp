#include "world/build_menu.h"

#include "core/ui_buttons.h"
#include "platform/object/game_object.h"

void BuildMenu::ToggleMenu() { Toggle(0, 1); }

void BuildMenu::ToggleMaterialMenu() { Toggle(1, 0); }

void BuildMenu::Toggle(int open, int close) {
  platform::GameObject* flipped = platform::ChildObject(transform(), open);
  if (flipped) flipped->SetActive(!flipped->ActiveSelf());
  if (platform::GameObject* other = platform::ChildObject(transform(), close)) other->SetActive(false);
  if (flipped && flipped->ActiveSelf()) {
    UiButtons::UnlockAndShowCursor();
  } else {
    UiButtons::LockAndHideCursor();
  }
}

void BuildMenu::Awake() { instance = this; }
