#include "core/settings_manager.h"

void SettingsManager::Awake() { instance = this; }
