// One peer for the tests of several devices side by side: the local player's rig on a floor, the
// stick, the HUD stub and a network manager with the avatar template.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/player_test_world.h"
#include "platform/net/network_manager.h"

struct RigPeer {
  RigPeer(std::vector<std::uint8_t> connectionData, std::unique_ptr<platform::Transport> transport,
          platform::Vector3 feet) {
    platform::World::Scope scope(scene.World());
    Networking::RunningSingleplayer = false;
    player = &scene.AddPlayer(feet);
    platform::GameObject& net = scene.World().CreateGameObject("NetworkManager");
    manager = &net.AddComponent<platform::NetworkManager>();
    manager->PlayerTemplate = "Network/Player";
    manager->ConnectionData = std::move(connectionData);
    if (transport) manager->SetTransport(std::move(transport));
  }
  template <class F>
  auto In(F&& f) {
    platform::World::Scope scope(scene.World());
    return f();
  }

  PlayerTestWorld scene;
  PlayerController* player = nullptr;
  platform::NetworkManager* manager = nullptr;
};
