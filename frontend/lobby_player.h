// One player's row in the lobby room: the nickname, and a button that reads "OWNER" on the owner's
// row and "KICK" where the viewer may kick.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/online/lobby_records.h"
#include "platform/ui/text.h"

class LobbyPlayer : public platform::Behaviour {
 public:
  platform::LobbyPlayerRecord data;
  platform::Ref<platform::Text> PlayerName;
  platform::Ref<platform::Text> ButtonText;
  bool canbekicked = false;
  // The name colour of players marked with the player data "c".
  platform::Color customColor{1, 0.8f, 0.2f, 1};
  bool kicked = false;

  void Setup(const platform::LobbyPlayerRecord& player, bool IsOwner, bool canBeKicked);
  // Kicks once, and takes the row away at once.
  void OnButtonPressed();
};
