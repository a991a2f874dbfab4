/*
 * Shows one option record in a row's texts and moves its selected choice one place per arrow
 * press. Step writes the new index into the shared record, redraws through Setup, then passes that
 * same record to the LobbySettings beside the room's ServerLobbyUi.
 */
#include "modes/lobby_setting_button.h"

#include "core/language_manager.h"
#include "core/networking.h"
#include "frontend/server_lobby_ui.h"
#include "modes/lobby_settings.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

void LobbySettingButton::Setup(std::shared_ptr<LobbySetting> l) {
  ls = std::move(l);
  if (!ls) return;
  if (SettingName) SettingName->text = LanguageManager::GetLocalizedString(ls->SettingName);
  if (Selected) {
    // An index outside the list leaves the text empty: choice 7 of three choices shows nothing.
    const bool known = ls->Choice >= 0 && static_cast<std::size_t>(ls->Choice) < ls->Choices.size();
    Selected->text = known ? ls->Choices[static_cast<std::size_t>(ls->Choice)] : std::string();
  }
  if (Description) Description->text = LanguageManager::GetLocalizedString(ls->Description);
  if (Networking::instance.Get() && !Networking::isHost()) {
    if (platform::Transform* arrows = transform().GetChild(1)) {
      for (int i : {0, 2}) {
        if (platform::Transform* arrow = arrows->GetChild(i)) arrow->gameObject().SetActive(false);
      }
    }
  }
}

void LobbySettingButton::SelectNext() { Step(1); }
void LobbySettingButton::SelectPrevious() { Step(-1); }

void LobbySettingButton::Step(int by) {
  if (!ls) return;
  const std::int32_t last = static_cast<std::int32_t>(ls->Choices.size()) - 1;
  // With no choices `last` is -1, so a Choice of 0 moves neither way.
  if ((by > 0 && ls->Choice >= last) || (by < 0 && ls->Choice <= 0)) return;
  ls->Choice += by;
  Setup(ls);
  ServerLobbyUi* room = ServerLobbyUi::instance.Get().Get();
  if (LobbySettings* options = room ? room->GetComponent<LobbySettings>() : nullptr) options->UpdateSetting(*ls);
}
