// Test fixture: menu worlds whose relay managers have signed in to one lobby service on 127.0.0.1: the
// online tests of the relay manager and of the server browser.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frontend/menu_test_world.h"
#include "frontend/relay_manager.h"
#include "platform/online/online_services.h"
#include "platform/online/online_test_fixture.h"

class OnlineMenuTest : public platform::OnlineTest {
 protected:
  void TearDown() override {
    // Each menu world holds a scope: the last made goes first.
    while (!menus_.empty()) menus_.pop_back();
    OnlineTest::TearDown();
  }
  // A menu world whose relay manager has signed in to the test's service.
  MenuTestWorld& MenuPeer(const std::string& nickname) {
    menus_.push_back(std::make_unique<MenuTestWorld>(false));
    MenuTestWorld& peer = *menus_.back();
    platform::World::Scope scope(peer.World());
    MainMenu::PlayerName = nickname;
    EXPECT_TRUE(Step([&] { return Online(peer.World()).Auth().IsSignedIn(); })) << nickname << " did not sign in";
    return peer;
  }
  // Steps every menu world, a frame at a time, until `done` holds, for at most a few seconds.
  bool Step(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      for (auto& menu : menus_) menu->Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  bool Await(platform::AsyncOp<bool> op) {
    EXPECT_TRUE(Step([&] { return op.IsDone(); }));
    return op.IsDone() && op.Take();
  }
  bool Create(MenuTestWorld& host, bool privateLobby = false, const std::string& name = "Test game") {
    platform::World::Scope scope(host.World());
    return Await(RelayManager::instance.Get()->CreateLobby(name, "Host", "Outpost", "Demolition", privateLobby));
  }
  platform::LobbyRecord Seen(MenuTestWorld& peer, const std::string& id) {
    platform::World::Scope scope(peer.World());
    auto lobby = OnlineTest::Await(Online(peer.World()).Lobbies().GetLobby(id));
    EXPECT_TRUE(lobby) << (lobby ? "" : lobby.Error().message);
    return lobby ? lobby.Value() : platform::LobbyRecord{};
  }

  std::vector<std::unique_ptr<MenuTestWorld>> menus_;
};
