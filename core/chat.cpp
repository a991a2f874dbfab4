/*
 * Carries typed and system lines into the chat box of each peer. A line from the host goes
 * straight to Broadcast, which writes it locally and sends it out by client RPC; a client's line
 * first travels by server RPC to the host, which adds the name and then broadcasts it. WriteToBox
 * turns a line into an object under `Content`, and ToggleChat later recolours, shows or hides
 * those same objects, so both depend on `ChatOpened`. OnEnable publishes the instance that the
 * static SendServerChatMessage looks up.
 */
#include "core/chat.h"

#include "combat/destroy_timer.h"
#include "core/language_manager.h"
#include "core/networking.h"
#include "core/ui_buttons.h"
#include "frontend/main_menu.h"
#include "frontend/relay_manager.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/net_log.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace {

std::string PlayerLine(std::string_view name, std::string_view msg) {
  std::string line = "(";
  line.append(name);
  line.append("): ");
  line.append(msg);
  return line;
}

void Colour(platform::GameObject& line, platform::Color colour) {
  if (auto* label = line.GetComponent<platform::Text>()) label->color = colour;
}

}  // namespace

Chat::Chat() {
  RegisterServerRpc(kMessageToServerCall, &Chat::MessageToServerReceived);
  RegisterClientRpc(kMessageToClientsCall, &Chat::MessageToClientsReceived);
}

void Chat::SendServerChatMessage(std::string_view line) {
  Chat* chat = instance.Get().Get();
  // Callers need no checks of their own: single-player, a scene without a chat, an empty line and
  // a peer that is not the host all end here quietly.
  if (Networking::RunningSingleplayer.Get() || !chat || line.empty() || !Networking::isHost()) return;
  chat->Broadcast(std::string(line));
}

void Chat::Broadcast(const std::string& line) {
  // Written directly so that the host sees the line at once, and even when the chat is not spawned
  // and nothing can be sent.
  WriteToBox(line);
  if (IsSpawned()) SendClientRpc(kMessageToClientsCall, platform::RpcTargets::All(), std::optional<std::string>(line));
}

void Chat::SendChatMessage() {
  if (!text || text->GetText().empty()) return;
  const std::string typed = text->GetText();
  if (Networking::isHost()) {
    Broadcast(PlayerLine(MainMenu::PlayerName.Get(), typed));
  } else {
    platform::Log::Info("notHost " + typed);
    // The client does not write its own line here; it appears when the host's broadcast comes
    // back, with the name the host added.
    SendServerRpc(kMessageToServerCall, std::optional<std::string>(typed));
  }
  text->SetText("");
  if (MessagesDisappear) ToggleChat();
}

void Chat::MessageToServerReceived(std::optional<std::string> msg, platform::ServerRpcParams params) {
  const std::string typed = msg.value_or("");
  Networking* session = Networking::instance.Get().Get();
  // The name is looked up from the sender's id in the host's own records, so the message carries
  // just the text. Without a session the name is empty and the line starts with "():".
  const std::string name = session ? session->GetPlayer(params.SenderClientId).GetName() : std::string();
  // The field takes no more, so a longer line comes from a modified client.
  if (platform::text::CountCharacters(typed) > kMostCharacters) {
    platform::NetLog(platform::LogLevel::Warning, "chat.too-long",
                     "Refused a chat line of " + std::to_string(platform::text::CountCharacters(typed)) +
                         " characters from " + name + " (client " + std::to_string(params.SenderClientId) + ")");
    return;
  }
  platform::Log::Info("msg " + typed);
  Broadcast(PlayerLine(name, typed));
}

void Chat::MessageToClientsReceived(std::optional<std::string> line) {
  // The broadcast also comes back to the host, which wrote the line in Broadcast; writing it again
  // would show it twice.
  if (!Networking::isHost()) WriteToBox(line.value_or(""));
}

void Chat::OnChatMessageReceived(std::string_view msg, std::string_view sender) { WriteToBox(PlayerLine(sender, msg)); }

void Chat::WriteToBox(std::string_view line) {
  platform::Log::Info(line, "Chat");
  if (!Content) return;
  platform::GameObject* made = platform::Content::Instantiate(GetWorld(), kLineTemplate, Content.Get());
  if (!made) return;
  if (MessagesGoUp) {
    made->transform().SetLocalEulerAngles({0, 0, 180});
    made->transform().SetAsFirstSibling();
  }
  // ToggleChat recolours just the lines that exist when it runs, so a new line must take the
  // colour of the current state.
  Colour(*made, ChatOpened ? ActiveColor : HiddenColor);
  if (MessagesDisappear) {
    auto& timer = made->AddComponent<DestroyTimer>();
    // Makes the timer hide the line instead of destroying it, so that ToggleChat can show it
    // again.
    timer.Disable = true;
    timer.seconds = kLineSeconds;
  }
  if (auto* label = made->GetComponent<platform::Text>()) label->text = std::string(line);
  platform::Canvas::ForceUpdateCanvases();
  if (auto* group = Content->gameObject().GetComponent<platform::LayoutGroup>()) {
    // Switching the group off and on makes it lay out its children again. The canvas update after
    // it applies the new height, which the scroll at the end relies on.
    group->SetEnabled(false);
    group->SetEnabled(true);
  }
  platform::Canvas::ForceUpdateCanvases();
  ScrollToNewest();
}

void Chat::ScrollToNewest() {
  if (!Content) return;
  if (auto* view = Content->gameObject().GetComponentInParent<platform::ScrollRect>()) {
    // A vertical position of 1 is the top and 0 the bottom; the horizontal one is kept.
    view->SetNormalizedPosition({view->NormalizedPosition().x, MessagesGoUp ? 1.0f : 0.0f});
  }
}

void Chat::ToggleChat() {
  ChatOpened = !ChatOpened;
  UiButtons::FreeCursor(ChatOpened);
  ShowControls();
  platform::SetActive(Background, ChatOpened);
  if (content) content->raycastTarget = ChatOpened;
  if (!Content) return;
  // Comes after ShowControls, which activates the field's object; an inactive field could not take
  // the focus.
  if (ChatOpened && ChatField) ChatField->ActivateInputField();
  for (platform::Transform* child : Content->Children()) {
    platform::GameObject& line = child->gameObject();
    auto* timer = line.GetComponent<DestroyTimer>();
    if (ChatOpened) {
      line.SetActive(true);
      if (timer) timer->Pause();
      Colour(line, ActiveColor);
    } else {
      // A line whose time has run out disappears as soon as the chat closes. A line without a
      // timer stays visible and is just dimmed.
      if (timer && timer->seconds <= 0) line.SetActive(false);
      if (timer) timer->Resume();
      Colour(line, HiddenColor);
    }
  }
  if (!ChatOpened) ScrollToNewest();
}

void Chat::ShowControls() {
  platform::SetActive(SendButton, ChatOpened);
  if (ChatField) ChatField->gameObject().SetActive(ChatOpened);
}

void Chat::OnEnable() {
  platform::Canvas::ForceUpdateCanvases();
  // The chat enabled last on a peer is the one that system lines reach.
  instance = this;
  ShowControls();
}

void Chat::OnNetworkSpawn() {
  RelayManager* relay = RelayManager::instance.Get().Get();
  if (!relay || !RelayManager::InLobby.Get() || !RelayManager::IsLobbyOwner.Get() || !relay->LobbyIn.isPrivate) return;
  // Goes to the owner's own box and is not sent, so joining players do not receive the code
  // through the chat.
  WriteToBox(LanguageManager::GetLocalizedString("Lobby code:") + " " + relay->LobbyIn.lobbyCode);
}
