// One peer's client of the lobby and relay service, a system of its world:
//
//   auto& online = GetWorld().GetSystem<platform::OnlineServices>();
//   auto started = co_await online.Initialize("production");
//   auto player = co_await online.Auth().SignInAnonymously();
//
// The service's address is read when the system is made: $RUBBLE_LOBBY_URL, else
// http://127.0.0.1:7780. Every call runs on a worker thread and is awaited by a routine, which
// resumes on the main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/object/world_system.h"
#include "platform/online/authentication.h"
#include "platform/online/lobby_client.h"
#include "platform/online/relay_client.h"

namespace platform {

class OnlineServices : public WorldSystem {
 public:
  explicit OnlineServices(World& world);

  // Checks that the service serves this environment ("production").
  AsyncOp<ServiceResult<Done>> Initialize(std::string environment);

  Authentication& Auth() { return auth_; }
  RelayClient& Relay() { return relay_; }
  LobbyClient& Lobbies() { return lobbies_; }
  const std::string& Address() const { return connection_->Address(); }

  void FrameBegin() override { auth_.DeliverNotices(); }

 private:
  std::shared_ptr<ServiceConnection> connection_;
  Authentication auth_;
  RelayClient relay_;
  LobbyClient lobbies_;
};

}  // namespace platform
