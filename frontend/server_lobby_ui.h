// The online lobby room. Only what the session reads exists so far.
#pragma once

#include <string>
#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/online/lobby_records.h"

class ServerLobbyUi : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<ServerLobbyUi>> instance;
  // A match was started: approval refuses joiners while it is set.
  static inline platform::PeerLocal<bool> GameStarted{false};

  // The lobby's players at the last poll of the service.
  std::vector<platform::LobbyPlayerRecord> lobbyPlayers;

  // Leaves the lobby room; the room itself comes with the lobby's issue.
  void OnLobbyQuit() {}
  // Shows the lobby room once this peer is in a lobby.
  void Onlobbyjoined() {}

  // The scene name of a build index: its path "scenes/<name>.json" in the build list, from after the
  // last "/" up to the last "."; empty for an index outside the list.
  static std::string NameFromIndex(int buildIndex);

  void Awake() override { instance = this; }
};
