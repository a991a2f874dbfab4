#include "core/settings_manager.h"

#include "platform/object/game_object.h"

void SettingsManager::Awake() { instance = this; }

void SettingsManager::OpenSettings() {
  if (platform::Transform* panel = transform().GetChild(0)) panel->gameObject().SetActive(true);
}
