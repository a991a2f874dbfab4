// The host's match options: the authored list, its rows in the lobby's settings window and in the
// single-player map list, the hand-over of every choice to the clients, and the global list that
// gameplay reads by option name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "modes/lobby_setting.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class LobbySettings : public platform::NetworkBehaviour {
 public:
  using SettingList = std::vector<LobbySetting>;

  static constexpr std::uint32_t kUpdateSettingOnClientsCall = 2045959839u;

  static inline platform::PeerLocal<platform::Ref<LobbySettings>> instance;
  // The list gameplay reads: the same list as some `Settings`, so later choices show through and it
  // outlives the menu scene; none until a match start or an option sets it.
  static inline platform::PeerLocal<std::shared_ptr<SettingList>> settinsGlobal;

  // The authored options in display order.
  std::shared_ptr<SettingList> Settings = std::make_shared<SettingList>();
  platform::Ref<platform::GameObject> SettingsWindow;
  platform::Ref<platform::Transform> List;
  platform::Ref<platform::Transform> SinglePlayerList;

  LobbySettings();

  // The `Choice` of the first option of the global list named `name`, in any case; -1 when the list
  // is unset or holds no such option.
  static std::int32_t GetSetting(std::string_view name);

  // Rebuilds the rows of the single-player list or of the lobby window for the current mode and map.
  void ReloadAllSettings(bool singlePlayer);
  // Takes over a row's changed option and, on the host, hands it to every client.
  void UpdateSetting(const LobbySetting& ls);
  // Replays every option to one newly approved client.
  void newPlayer(std::uint64_t id);
  void OpenSettings();
  void OpenSinglePlayerSettings();
  void CloseSettings();
  // To every client, or to `only` alone.
  void UpdateSettingOnClients_ClientRpc(std::int32_t setting, std::int32_t choice,
                                        std::optional<std::uint64_t> only = std::nullopt);

  void Awake() override { instance = this; }

 private:
  void SettingReceived(std::int32_t setting, std::int32_t choice);
};
