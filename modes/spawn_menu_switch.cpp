/*
 * Forwards a toggle's changes to the spawn menu. Awake subscribes to the toggle on the same
 * object, Changed picks the menu's method from Switch, and OnDestroy ends the subscription.
 */
#include "modes/spawn_menu_switch.h"

#include "modes/spawn_menu.h"
#include "platform/ui/toggle.h"

void SpawnMenuSwitch::Awake() {
  if (platform::Toggle* toggle = GetComponent<platform::Toggle>())
    subscription_ = toggle->onValueChanged.Subscribe([this](bool state) { Changed(state); });
}

// The callback captures this, so it must not outlive the component.
void SpawnMenuSwitch::OnDestroy() {
  if (platform::Toggle* toggle = GetComponent<platform::Toggle>()) toggle->onValueChanged.Unsubscribe(subscription_);
}

void SpawnMenuSwitch::Changed(bool state) const {
  SpawnMenu* menu = SpawnMenu::instance.Get().Get();
  // With no menu alive the change is dropped.
  if (!menu) return;
  switch (Switch) {
    case Setting::Pvp: menu->TogglePvp(state); break;
    case Setting::AiWalk: menu->ToggleAi(state); break;
    case Setting::AiAttack: menu->ToggleAiShoot(state); break;
    case Setting::Fire: menu->ToggleFire(state); break;
    case Setting::NpcSpawn: menu->ToggleNpcSpawn(state); break;
  }
}
