// Test support: the network manager a peer of a multiplayer match carries, set up as the main menu's
// online manager would be (avatar template, approval, kept across loads, the session object), with
// the peer's first letter as its connection data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/main_menu.h"
#include "platform/net/network_manager.h"
#include "platform/object/content.h"
#include "platform/object/world.h"

inline platform::NetworkManager* AddMatchNetworkManager(platform::World& world, const std::string& name,
                                                        std::unique_ptr<platform::Transport> transport) {
  platform::GameObject& net = world.CreateGameObject("NetworkManager");
  platform::NetworkManager* manager = &net.AddComponent<platform::NetworkManager>();
  manager->PlayerTemplate = "Network/Player";
  manager->ConnectionApproval = true;
  manager->ConnectionData = {static_cast<std::uint8_t>(name[0]), 0};
  manager->SetTransport(std::move(transport));
  world.DontDestroyOnLoad(net);
  MainMenu::networkManager = manager;
  platform::Content::Instantiate(world, "Network/Networking");
  return manager;
}
