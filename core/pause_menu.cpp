#include "core/pause_menu.h"

#include "core/ui_buttons.h"
#include "platform/object/game_object.h"

void PauseMenu::ResumeOrPauseButton() {
  platform::GameObject* panel = platform::ChildObject(transform(), 0);
  if (!panel) return;
  panel->SetActive(!panel->ActiveSelf());
  if (panel->ActiveSelf()) {
    UiButtons::UnlockAndShowCursor();
  } else if (UiButtons* hud = UiButtons::instance.Get().Get(); !(hud && hud->DeathmatchWeaponSelectionOpened())) {
    UiButtons::LockAndHideCursor();
  }
}

void PauseMenu::Awake() { instance = this; }
