// The online server browser of the menu: lists the public lobbies the lobby service returns, orders
// and filters them, shows one chosen lobby and joins it, or joins a lobby by a typed code. It also
// owns the connection screen the lobby room uses while a lobby is created.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/server_info.h"
#include "frontend/server_ui.h"
#include "platform/base/event.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/online/lobby_records.h"
#include "platform/online/service_result.h"
#include "platform/time/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

class ServerBrowser : public platform::Behaviour {
 public:
  static constexpr float kConnectionTimeOutSeconds = 5;
  static constexpr float kRefreshIntervalSeconds = 2;

  static inline platform::PeerLocal<platform::Ref<ServerBrowser>> instance;

  platform::Ref<platform::Transform> ServerListParent;
  // The chosen-lobby window.
  platform::Ref<platform::GameObject> ServerInfo;
  platform::Ref<platform::Image> MapIcon;
  platform::Ref<platform::Text> LobbyName;
  platform::Ref<platform::Text> OwnerName;
  platform::Ref<platform::Text> Gamemode;
  platform::Ref<platform::Text> MapName;
  platform::Ref<platform::Text> PlayerCount;
  // Shown for a locked lobby; nothing reads the field.
  platform::Ref<platform::GameObject> hasPasswordText;
  platform::Ref<platform::InputField> passwordField;
  platform::Ref<platform::Toggle> hideLocked;
  platform::Ref<platform::InputField> SearchField;
  platform::Ref<ServerUi> chosenServer;
  platform::Ref<platform::Text> DisconnectionMessage;
  // One record per listed lobby, in display order.
  std::vector<::ServerInfo> Servers;
  // The last join by id succeeded.
  bool connectionEstabilished = false;
  platform::Ref<platform::GameObject> JoinByCodeWindow;
  platform::Ref<platform::InputField> JoinCode;
  platform::Ref<platform::Text> JoinByCodeError;
  float ConnectionTimeOut = 0;
  bool StartTimeOut = false;
  float refreshInterval = 0;

  // Flips the list panel (the first child) and refreshes the list, on opening and on closing.
  void ToggleView();
  void RefreshButtonPressed();
  // Rebuilds the list from the service's answer; a refresh started later supersedes it.
  void RefreshList();
  // One row per lobby of a query's answer, in the order given; a failed query lists nothing.
  void ListLobbies(const platform::ServiceResult<std::vector<platform::LobbyRecord>>& lobbies);
  void AddServerToUi(const std::string& id, const std::string& name, const std::string& owner,
                     const std::string& code, const std::string& map, const std::string& players,
                     const std::string& locked, const std::string& port, const std::string& gamemode,
                     const std::string& version, const std::string& platformNumber);
  // Orders the rows by name and hides those the toggle or the search text leave out.
  void ReSort();
  void OnServerChosen(ServerUi& server);
  void OnConnectToChosenServer();
  void OnConnected();
  void OnDisconnected();
  // The connection screen's cancel button.
  void CancelConnection();
  void CloseChosenServerWindow(bool openBrowser);
  // The chosen-lobby window's back button: back to the list.
  void BackToServerList();
  void CloseServerBrowser();
  void OpenJoinByCodeWindow();
  void JoinByCodeCancel();
  void JoinByCode();

  // The connection screen's text; its first child is the cancel button.
  platform::Ref<platform::Text> ConnectigScreen;
  // Shows the connection screen with `text` (already localised), with or without its cancel button.
  void EnableConnectionScreen(std::string_view text, bool cancelButton);
  void DisableConnectionScreen();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  platform::Routine RefreshRoutine(int generation);
  platform::Routine ConnectRoutine(std::string id, std::shared_ptr<bool> cancel);
  platform::Routine JoinByCodeRoutine(std::string code, std::shared_ptr<bool> cancel);
  void ClearList();
  // Starts a join, giving up the one under way: only the latest join may change the screens.
  std::shared_ptr<bool> NewJoin();
  void CancelJoin();
  void SetListPanelActive(bool active);

  int refreshGeneration_ = 0;
  std::shared_ptr<bool> joinCancel_;
  platform::Subscription searchChanged_ = 0;
  platform::Subscription hideLockedChanged_ = 0;
};
