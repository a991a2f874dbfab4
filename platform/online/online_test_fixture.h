// Test fixture: the lobby service on 127.0.0.1 with free ports, and peers (worlds) whose online
// services find it through RUBBLE_LOBBY_URL, as the game does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/log.h"
#include "platform/object/world.h"
#include "platform/online/online_services.h"
#include "platform/store/test_folder.h"
#include "services/lobby/lobby_server.h"
#include "services/lobby/manual_clock.h"
#include "services/lobby/test_api.h"

namespace platform {

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string ServiceAddress() const;
  // A world whose online services point at the address in RUBBLE_LOBBY_URL when it is made.
  World& AddPeer(const std::string& name);
  // A peer that has signed in.
  World& SignedInPeer(const std::string& name);
  static OnlineServices& Online(World& world) { return world.GetSystem<OnlineServices>(); }

  // Steps every world, as frames pass, until `done` holds, for at most about ten seconds.
  bool StepUntil(const std::function<bool()>& done);
  template <class T>
  ServiceResult<T> Await(AsyncOp<ServiceResult<T>> op) {
    if (!StepUntil([&] { return op.IsDone(); })) return ServiceError{-1, "the test gave up waiting"};
    return op.Take();
  }
  // The error of a call that should fail; a success reads as status -1.
  template <class T>
  ServiceError AwaitError(AsyncOp<ServiceResult<T>> op) {
    auto result = Await(std::move(op));
    return result ? ServiceError{-1, "it succeeded"} : result.Error();
  }

  // What SetUp starts the service with; a fixture may change it in its constructor.
  services::lobby::LobbyServerConfig config_ = services::lobby::LoopbackTestConfig();
  services::lobby::ManualClock clock_;
  std::unique_ptr<services::lobby::LobbyServer> server_;
  std::optional<ScopedEnv> address_;
  std::vector<std::unique_ptr<World>> worlds_;
  LogCapture log_;
};

}  // namespace platform
