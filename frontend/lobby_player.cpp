/*
 * Setup fills a row from its own copy of a player's record and picks the button's label;
 * OnButtonPressed later passes that copy to the lobby room to kick the player.
 */
#include "frontend/lobby_player.h"

#include "core/language_manager.h"
#include "frontend/server_lobby_ui.h"
#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

void LobbyPlayer::Setup(const platform::LobbyPlayerRecord& player, bool IsOwner, bool canBeKicked) {
  data = player;
  canbekicked = canBeKicked;
  if (platform::Text* name = PlayerName.Get()) {
    // Only the key's presence counts, not its value; other players keep the colour and shadow the
    // text already has.
    if (data.data.count("c")) {
      name->color = customColor;
      name->shadow = true;
    }
    const auto nickname = data.data.find("Nickname");
    if (nickname == data.data.end()) {
      platform::Log::Error("player has no name!");
    } else {
      name->text = nickname->second.value;
    }
  }
  if (platform::Text* label = ButtonText.Get()) {
    label->text = IsOwner ? LanguageManager::GetLocalizedString("OWNER")
                          : canbekicked ? LanguageManager::GetLocalizedString("KICK") : std::string();
    // A button that says nothing and does nothing is not shown.
    if (platform::Transform* button = label->transform().Parent()) button->gameObject().SetActive(!label->text.empty());
  }
}

void LobbyPlayer::OnButtonPressed() {
  if (!canbekicked || kicked) return;
  // Set before the room is called, so a repeated press on this row stops at the check above.
  kicked = true;
  if (ServerLobbyUi* room = ServerLobbyUi::instance.Get().Get()) room->KickPlayer(data);
  platform::Destroy(gameObject());
}
