// One device for the tests of the HUD's multiplayer pieces: a network manager, the session object
// and the HUD "Ui/Hud" with its chat box, pause panel and scoreboard.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/chat.h"
#include "core/networking.h"
#include "frontend/main_menu.h"
#include "platform/net/network_manager.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/ui/text.h"

struct HudPeer {
  // Without the HUD until AddHud, as when the game scene loads after joining.
  HudPeer(const std::string& peerName, const std::string& playerName, bool withHud = true)
      : world(std::make_unique<platform::World>(peerName)) {
    platform::World::Scope scope(*world);
    Networking::RunningSingleplayer = false;
    MainMenu::PlayerName = playerName;
    platform::GameObject& net = world->CreateGameObject("NetworkManager");
    manager = &net.AddComponent<platform::NetworkManager>();
    manager->ConnectionApproval = true;
    manager->ConnectionData = Utf16Le(playerName);
    MainMenu::networkManager = manager;
    platform::Content::Instantiate(*world, "Network/Networking");
    if (withHud) AddHud();
  }
  void AddHud() {
    platform::World::Scope scope(*world);
    hud = platform::Content::Instantiate(*world, "Ui/Hud");
    chat = Chat::instance.Get().Get();
  }
  static std::vector<std::uint8_t> Utf16Le(std::string_view ascii) {
    std::vector<std::uint8_t> bytes;
    for (char c : ascii) {
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(0);
    }
    return bytes;
  }
  template <class F>
  auto In(F&& f) {
    platform::World::Scope scope(*world);
    return f();
  }
  void Run(const std::function<void()>& f) {
    platform::World::Scope scope(*world);
    f();
  }
  // Every line in the chat box, shown or hidden, in child order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (platform::Transform* child : chat->Content->Children()) {
      lines.push_back(child->gameObject().GetComponent<platform::Text>()->text);
    }
    return lines;
  }
  // Empties the box (of the join lines, say), so a test sees only its own lines.
  void ClearBox() {
    Run([&] {
      while (!chat->Content->Children().empty()) {
        platform::Transform* line = chat->Content->Children().back();
        line->SetParent(nullptr, false);
        world->Destroy(line->gameObject());
      }
    });
  }
  void Say(const std::string& text) {
    Run([&] {
      chat->text->SetText(text);
      chat->SendChatMessage();
    });
  }

  std::unique_ptr<platform::World> world;
  platform::NetworkManager* manager = nullptr;
  platform::GameObject* hud = nullptr;
  Chat* chat = nullptr;
};
