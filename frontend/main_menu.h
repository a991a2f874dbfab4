// The main menu. Only the statics the session reads exist so far.
#pragma once

#include <string>

#include "platform/net/network_manager.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class MainMenu : public platform::Behaviour {
 public:
  // The online manager and the offline single-player one; kept across scene loads.
  static inline platform::PeerLocal<platform::Ref<platform::NetworkManager>> networkManager;
  static inline platform::PeerLocal<platform::Ref<platform::NetworkManager>> networkManagerSinglePlayer;
  // A notice shown when the menu next starts (kicked, server closed).
  static inline platform::PeerLocal<std::string> NotificationString;
};
