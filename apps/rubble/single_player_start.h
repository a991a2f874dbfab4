// Starts an offline single-player session the way the menu's Play does, for a scene opened straight
// from the command line: the game then runs as host with the local player's avatar spawned.
#pragma once

namespace platform {
class World;
}

// Creates the offline network manager (player template "Network/Player"), sets
// Networking::RunningSingleplayer, creates the session object from "Network/Networking" and starts
// the manager as host. The scene loaded afterwards has its network objects spawned by that host.
// False, with an error line, when the session could not be started.
bool StartSinglePlayerSession(platform::World& world);
