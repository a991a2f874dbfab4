#include "modes/spawn_menu.h"

void SpawnMenu::SpawnItem(const SpawnMenuItem&, std::optional<platform::Vector3>, std::uint64_t) {}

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
