// The online lobby room of the menu: the host's creation form, the lobby view with one row per
// lobby player who has also joined the session, the poll of the lobby service that notices a closed
// lobby or a kick, the host's kicks and the start of the match.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/online/lobby_records.h"
#include "platform/time/async_op.h"
#include "platform/time/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

class ServerLobbyUi : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<ServerLobbyUi>> instance;
  // A match was started: approval refuses joiners while it is set.
  static inline platform::PeerLocal<bool> GameStarted{false};
  // A developer's switch: the host may start a match alone, as it may inside the editor the game is
  // made in. Off for players.
  static inline platform::PeerLocal<bool> AllowLoneStart{false};

  // The lobby's players at the last poll of the service.
  std::vector<platform::LobbyPlayerRecord> lobbyPlayers;
  std::string LobbyName;
  platform::Ref<platform::Toggle> PrivateLobby;
  platform::Ref<platform::Text> ErrorMsg;
  platform::Ref<platform::GameObject> LobbyCreationMenu;
  platform::Ref<platform::GameObject> LobbyView;
  platform::Ref<platform::InputField> lobbyNameField;
  platform::Ref<platform::Transform> LobbyPlayerList;
  platform::Ref<platform::Image> mapicon;
  platform::Ref<platform::Text> selectedMap;
  platform::Ref<platform::Text> selectedGamemode;
  platform::Ref<platform::Text> LobbyNameText;
  platform::Ref<platform::GameObject> StartServerButton;
  platform::Ref<platform::GameObject> LoadingImage;
  platform::Ref<platform::GameObject> MapInfo;
  // The lobby of the last successful poll.
  std::optional<platform::LobbyRecord> lobbyData;

  void StartCreatingLobby();
  // The creation form's create button.
  void StartLobby();
  // The same flow, true once the lobby exists and this peer hosts it.
  platform::AsyncOp<bool> CreateLobbyFromForm();
  void LobbyCreationError(std::string_view text);
  void OpenLobbySettings();
  void Onlobbyjoined();
  void PlayersUpdated();
  void AddPlayer(const platform::LobbyPlayerRecord& player);
  void OnLobbyQuit();
  void KickPlayer(const platform::LobbyPlayerRecord& player);
  void StartServer();

  // The scene name of a build index: its path "scenes/<name>.json" in the build list, from after the
  // last "/" up to the last "."; empty for an index outside the list.
  static std::string NameFromIndex(int buildIndex);
  // A lobby name's length rule: null when it passes, else the text to show (not yet localised).
  static const char* LobbyNameProblem(std::string_view name);

  void Awake() override;

 private:
  platform::Routine StartLobbyRoutine(platform::AsyncOp<bool> done);
  platform::Routine UpdateLobby();
  platform::Routine KickRoutine(platform::LobbyPlayerRecord player);
  // The joined lobby's map, mode and title; false when its mode is none of the game's.
  bool ShowJoinedLobby();
  void MakeOnlineManagerActive();
  void CloseRoomWithNotice(std::string_view notice);
  void KickFromSession(const std::string& nickname);
  void RemoveRows();
};
