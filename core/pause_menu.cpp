#include "core/pause_menu.h"

#include "ads/ad.h"
#include "core/language_manager.h"
#include "core/networking.h"
#include "core/ui_buttons.h"
#include "modes/gamemode_manager.h"
#include "platform/object/game_object.h"
#include "world/map_creator.h"

namespace {

constexpr float kSaveNoticeSeconds = 2;

void Notify(const char* text) {
  if (UiButtons* hud = UiButtons::instance.Get().Get()) {
    hud->Notify(LanguageManager::GetLocalizedString(text), kSaveNoticeSeconds);
  }
}

}  // namespace

void PauseMenu::ResumeOrPauseButton() {
  platform::GameObject* panel = platform::ChildObject(transform(), 0);
  if (!panel) return;
  panel->SetActive(!panel->ActiveSelf());
  if (panel->ActiveSelf()) {
    platform::SetActive(saveButton, Networking::isHost() &&
                                        GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Building);
    UiButtons::UnlockAndShowCursor();
  } else if (UiButtons* hud = UiButtons::instance.Get().Get(); !(hud && hud->DeathmatchWeaponSelectionOpened())) {
    UiButtons::LockAndHideCursor();
  }
}

void PauseMenu::SaveMap() {
  switch (MapCreator::SaveMap()) {
    case MapCreator::SaveOutcome::Saved:
      Notify("Map saved succesfully");
      if (Ad* ad = Ad::instance.Get().Get()) ad->ShowAd();
      break;
    case MapCreator::SaveOutcome::Failed:
      Notify("Map could not be saved");
      break;
    case MapCreator::SaveOutcome::NoMap:
      break;
  }
}

void PauseMenu::Awake() { instance = this; }
