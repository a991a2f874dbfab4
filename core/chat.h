// The text chat. Only the host's system lines and this peer's own box lines exist so far; both go
// to the log until the chat box and its messages are built.
#pragma once

#include <string_view>

#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class Chat : public platform::NetworkBehaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<Chat>> instance;

  // On the host, outside single-player, with a chat in the scene: a system line for everybody.
  static void SendServerChatMessage(std::string_view text);

  // Adds one line to this peer's box only.
  void WriteToBox(std::string_view text);

  void Awake() override { instance = this; }
};
