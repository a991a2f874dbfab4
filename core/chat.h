// The text chat of a multiplayer scene: lines typed by players go through the host, which prefixes
// the sender's name and hands the finished line to everybody; system lines (joins, leaves, kicks,
// kills, the lobby code) are written by the game. Each line is a "Ui/ChatMessage" object under
// `Content`, bright while the chat is open and dim while it is closed, and, when `MessagesDisappear`
// is set, hidden again 5 s after it arrives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"

class Chat : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kMessageToServerCall = 4236592258u;
  static constexpr std::uint32_t kMessageToClientsCall = 3741679106u;
  static constexpr const char* kLineTemplate = "Ui/ChatMessage";
  static constexpr float kLineSeconds = 5;
  // The longest line the host relays, as long as the chat field takes.
  static constexpr std::size_t kMostCharacters = 100;

  static inline platform::PeerLocal<platform::Ref<Chat>> instance;

  platform::Ref<platform::Transform> Content;
  platform::Ref<platform::InputField> text;
  // Each new line becomes the container's first child, turned half a turn, and the view scrolls to the top.
  bool MessagesGoUp = false;
  // Lines hide 5 s after they arrive, and sending a line closes the chat.
  bool MessagesDisappear = false;
  bool ChatOpened = true;
  platform::Ref<platform::InputField> ChatField;
  platform::Ref<platform::GameObject> SendButton;
  // The box's background; it takes pointers only while the chat is open.
  platform::Ref<platform::Image> content;
  platform::Color ActiveColor{1, 1, 1, 1};
  platform::Color HiddenColor{1, 1, 1, 0.5f};
  platform::Ref<platform::GameObject> Background;

  Chat();

  // On the host, outside single-player, with a chat in the scene: a system line for everybody.
  static void SendServerChatMessage(std::string_view line);

  // Sends what is typed in `text`; nothing when it is empty.
  void SendChatMessage();
  void ToggleChat();
  // Adds one line to this peer's box only.
  void WriteToBox(std::string_view line);
  void OnChatMessageReceived(std::string_view msg, std::string_view sender);

  void OnEnable() override;
  void OnNetworkSpawn() override;

 private:
  void MessageToServerReceived(std::optional<std::string> msg, platform::ServerRpcParams params);
  void MessageToClientsReceived(std::optional<std::string> line);
  // Writes the line here and sends it to every client.
  void Broadcast(const std::string& line);
  void ScrollToNewest();
  void ShowControls();
};
