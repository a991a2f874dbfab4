#include "core/chat.h"

#include "core/networking.h"
#include "platform/base/log.h"

void Chat::SendServerChatMessage(std::string_view text) {
  if (Networking::RunningSingleplayer.Get() || !instance.Get() || text.empty() || !Networking::isHost()) return;
  platform::Log::Info(text);
}

void Chat::WriteToBox(std::string_view text) { platform::Log::Info(text); }
