/*
 * Builds a network manager that outlives scene loads, publishes it to the menu's static, creates
 * the session object and starts hosting, all inside the given world's scope.
 */
#include "apps/rubble/single_player_start.h"

#include "core/networking.h"
#include "frontend/main_menu.h"
#include "platform/base/log.h"
#include "platform/net/network_manager.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

bool StartSinglePlayerSession(platform::World& world) {
  platform::World::Scope scope(world);
  platform::GameObject& holder = world.CreateGameObject("NetworkManagerSinglePlayer");
  world.DontDestroyOnLoad(holder);
  platform::NetworkManager& manager = holder.AddComponent<platform::NetworkManager>();
  manager.PlayerTemplate = "Network/Player";
  MainMenu::networkManagerSinglePlayer = &manager;
  // Set before the session object is created, so whatever runs during its creation already sees
  // single-player.
  Networking::RunningSingleplayer = true;
  if (!platform::Content::Instantiate(world, "Network/Networking")) {
    platform::Log::Error("The single-player session could not be created");
    return false;
  }
  Networking::StartServer();
  return Networking::isHost();
}
