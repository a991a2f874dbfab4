// One listed lobby as the server browser orders and filters it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/object/game_object.h"
#include "platform/object/ref.h"

// Plain data tying a row object to its lobby's values. The constructor is the only way to build
// one from parts: it moves the four by-value strings into the fields and checks nothing, so
// players may hold whatever count it is given.
struct ServerInfo {
  platform::Ref<platform::GameObject> UiInstance;  // the row
  std::string Name;
  std::string OwnerName;
  std::string Map;
  std::int32_t players = 0;
  bool locked = false;
  std::string Gamemode;

  ServerInfo(platform::Ref<platform::GameObject> uiInstance, std::string name, std::string ownerName, std::string map,
             std::int32_t playerCount, bool isLocked, std::string gamemode)
      : UiInstance(uiInstance),
        Name(std::move(name)),
        OwnerName(std::move(ownerName)),
        Map(std::move(map)),
        players(playerCount),
        locked(isLocked),
        Gamemode(std::move(gamemode)) {}
};
