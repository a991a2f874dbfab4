#include "modes/spawn_menu.h"

void SpawnMenu::SpawnItem(const SpawnMenuItem&, std::optional<platform::Vector3>, std::uint64_t) {}

void SpawnMenu::Awake() { instance = this; }
