/*
 * Runs the pause panel by toggling one child object, whose active flag is what tells whether the
 * menu is open. Awake publishes the instance, records the authored restart state and hides the
 * panel; each opening then works out the buttons afresh from the game mode and the session. The
 * settings button goes through the same toggle, while saving, restarting and quitting hand over to
 * the map, scene and network code.
 */
#include "core/pause_menu.h"

#include "ads/ad.h"
#include "combat/fire.h"
#include "core/language_manager.h"
#include "core/networking.h"
#include "core/settings_manager.h"
#include "core/ui_buttons.h"
#include "frontend/server_lobby_ui.h"
#include "modes/ai_base.h"
#include "modes/gamemode_manager.h"
#include "modes/spawn_menu.h"
#include "platform/app/application.h"
#include "platform/net/network_manager.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "world/map_creator.h"

namespace {

constexpr float kSaveNoticeSeconds = 2;

void Notify(const char* text) {
  if (UiButtons* hud = UiButtons::instance.Get().Get()) {
    hud->Notify(LanguageManager::GetLocalizedString(text), kSaveNoticeSeconds);
  }
}

template <class T>
void DestroyAll(platform::World& world) {
  // The whole object goes, not only its T component.
  for (T* found : world.FindObjectsOfType<T>(true)) world.Destroy(found->gameObject());
}

}  // namespace

void PauseMenu::Awake() {
  instance = this;
  // Read before ShowButtons first writes this flag; afterwards the authored state could not be
  // told from the computed one.
  restartAuthored_ = restartButton && restartButton->ActiveSelf();
  if (platform::GameObject* panel = Panel()) panel->SetActive(false);
  ShowButtons();
}

platform::GameObject* PauseMenu::Panel() const { return platform::ChildObject(transform(), 0); }

bool PauseMenu::PauseMenuOpened() const {
  const platform::GameObject* panel = Panel();
  return panel && panel->ActiveSelf();
}

void PauseMenu::ShowButtons() {
  using Gamemode = GamemodeManager::Gamemode;
  const Gamemode mode = GamemodeManager::CurrentGamemode.Get();
  platform::SetActive(saveButton, Networking::isHost() && mode == Gamemode::Building);
  platform::SetActive(restartButton, restartAuthored_ && Networking::RunningSingleplayer.Get() &&
                                         (mode == Gamemode::Demolition || mode == Gamemode::Deathmatch));
}

void PauseMenu::ResumeOrPauseButton() {
  platform::GameObject* panel = Panel();
  if (!panel) return;
  // The flag still holds the old state here, so memory is released on opening and not on closing.
  if (!panel->ActiveSelf()) platform::Application::ReleaseFreeMemory();
  panel->SetActive(!panel->ActiveSelf());
  if (panel->ActiveSelf()) ShowButtons();
  UiButtons::FreeCursor(panel->ActiveSelf());
}

void PauseMenu::SettingsButton() {
  Ad::ShowAdWithDelay();
  // This is a toggle, so it closes the panel only when called while the panel is open.
  ResumeOrPauseButton();
  if (SettingsManager* settings = SettingsManager::instance.Get().Get()) settings->OpenSettings();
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
    // Without a map there is neither a notice nor an advertisement.
    case MapCreator::SaveOutcome::NoMap:
      break;
  }
}

void PauseMenu::RestartButton() {
  platform::World& world = GetWorld();
  DestroyAll<Fire>(world);
  DestroyAll<AiBase>(world);
  if (SpawnMenu* menu = SpawnMenu::instance.Get().Get()) menu->Cleanup();
  const std::string scene = ServerLobbyUi::NameFromIndex(world.ActiveScene().buildIndex);
  if (platform::NetworkManager* manager = platform::NetworkManager::Singleton()) manager->LoadScene(scene);
}

void PauseMenu::QuitButton() {
  Networking* session = Networking::instance.Get().Get();
  // With the manager or the session missing, quitting goes straight to loading scene 0.
  if (platform::NetworkManager::Singleton() && session) session->StopNet();
  GetWorld().LoadScene(0);
}
