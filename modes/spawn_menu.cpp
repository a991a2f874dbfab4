#include "modes/spawn_menu.h"

#include <string>

#include "platform/base/log.h"

void SpawnMenu::SpawnItem(const SpawnMenuItem& item, std::optional<platform::Vector3>, std::uint64_t clnt) {
  platform::Log::Info("Spawn request for " + item.Name + " from client " + std::to_string(clnt) +
                      " is not placed yet");
}

void SpawnMenu::Awake() { instance = this; }

void SpawnMenu::ToggleSpawnMenu() {
  platform::GameObject* panel = Panel();
  Show(!(panel && panel->ActiveSelf()));
}

void SpawnMenu::CloseSpawnMenu() { Show(false); }

platform::GameObject* SpawnMenu::Panel() const { return platform::ChildObject(transform(), 0); }

void SpawnMenu::Show(bool shown) {
  if (platform::GameObject* panel = Panel()) panel->SetActive(shown);
  platform::SetActive(backGround, shown);
}
