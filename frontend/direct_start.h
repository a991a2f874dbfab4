// Online play started from the command line, for two processes on one machine: hosting or joining
// straight over ENet, or through the lobby service and its relay. Once enough players are in, the
// host starts the match; with a time limit the process quits with a status that says whether this
// peer got into the match. Each start is one small function, made as the menu's own flows make it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "platform/base/event.h"
#include "platform/net/rpc_types.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/time/routine.h"

namespace platform {
class NetworkManager;
}

// What the command line asked for.
struct DirectStartOptions {
  enum class Kind { HostDirect, JoinDirect, HostLobby, JoinLobbyByCode, JoinLobbyById };
  static constexpr int kDefaultStartWhen = 2;

  Kind kind = Kind::HostDirect;
  std::uint16_t port = 0;          // the host's port (0 picks a free one), or the port a direct join connects to
  std::string address;             // the host a direct join connects to
  std::string lobby;               // the lobby's name for a host, its code or id for a client
  bool privateLobby = false;
  std::optional<std::string> map;  // a map list entry by index or name; else the mode's preselected one
  int startWhen = kDefaultStartWhen;
  std::optional<double> quitAfter;  // seconds

  bool Hosts() const { return kind == Kind::HostDirect || kind == Kind::HostLobby; }
};

class DirectStart : public platform::Behaviour {
 public:
  using Kind = DirectStartOptions::Kind;
  // The exit statuses of a run with a time limit; 2 (bad options) is also the command line's.
  static constexpr int kInMatch = 0;
  static constexpr int kStartFailed = 1;
  static constexpr int kBadOption = 2;
  static constexpr int kNotInMatch = 3;
  // How long a lobby start waits for the anonymous sign-in.
  static constexpr double kSignInSeconds = 10;

  DirectStartOptions options;

  // The starts, each once the menu is up; false (with an error line) when the start failed.
  bool HostDirect();
  bool JoinDirect();
  platform::Routine HostLobby();
  platform::Routine JoinLobby();
  // The host's match start with `startWhen` players in: the match options, the started flag, the
  // loading routine of the selected map, and the lobby deleted on the service.
  void StartMatch();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  platform::Routine Run();
  bool SelectMap();
  // What every online start does first: the started and single-player flags clear, the online
  // manager active. False without an online manager.
  bool PrepareOnline();
  platform::Routine AwaitSignIn(bool& signedIn);
  bool ReadLobbyMode();
  bool InMatch() const;
  bool ClientsGone() const;
  void WatchSceneLoads(platform::NetworkManager& manager);
  void Fail(const std::string& why);
  // Leaves the session and quits with `status`; `why` is the last line.
  void Exit(int status, const std::string& why);
  platform::Routine LeaveAndExit(int status, std::string why);

  bool started_ = false;   // the start went through
  bool exiting_ = false;
  bool matchStarted_ = false;
  bool reached_ = false;   // this peer was in the match with every player
  double deadline_ = 0;
  platform::Ref<platform::NetworkManager> watched_;
  platform::Subscription sceneLoaded_ = 0;
  std::set<platform::ClientId> inScene_;
};
