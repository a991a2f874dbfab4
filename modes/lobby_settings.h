// The host's match options: the authored list, and the global list that gameplay reads by option name.
// The rows, their arrows and the hand-over to clients come with the match options screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "modes/lobby_setting.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class LobbySettings : public platform::NetworkBehaviour {
 public:
  using SettingList = std::vector<LobbySetting>;

  static inline platform::PeerLocal<platform::Ref<LobbySettings>> instance;
  // The list gameplay reads: the same list as some `Settings`, so later choices show through and it
  // outlives the menu scene; none until a match start or an option sets it.
  static inline platform::PeerLocal<std::shared_ptr<SettingList>> settinsGlobal;

  // The authored options in display order.
  std::shared_ptr<SettingList> Settings = std::make_shared<SettingList>();

  // The `Choice` of the first option of the global list named `name`, in any case; -1 when the list
  // is unset or holds no such option.
  static std::int32_t GetSetting(std::string_view name);

  // Replays every match option to one newly approved client; comes with the match options screen.
  void newPlayer(std::uint64_t id);

  // Rebuilds the option rows of the single-player list or of the lobby window; the rows come with the
  // match options screen.
  void ReloadAllSettings(bool singlePlayer);

  void Awake() override { instance = this; }
};
