/*
 * Shows or hides the loaded rocket when the model is enabled, after a shot and on a reload. If no
 * weapon controller exists at Awake, only enabling refreshes it.
 */
#include "combat/rocket_launcher.h"

#include "combat/player_inventory.h"
#include "combat/weapon_controller.h"

void RocketLauncher::Awake() {
  WeaponController* rig = WeaponController::instance.Get().Get();
  if (!rig) return;
  // The handlers hold a Ref instead of a raw pointer, so a launcher that is gone is skipped.
  const platform::Ref<RocketLauncher> self(this);
  rig->onShot.Subscribe([self] {
    if (RocketLauncher* launcher = self.Get(); launcher && launcher->IsActiveAndEnabled()) launcher->ShowLoaded();
  });
  rig->onReload.Subscribe([self] {
    if (RocketLauncher* launcher = self.Get(); launcher && launcher->IsActiveAndEnabled()) launcher->ShowRocket(true);
  });
}

void RocketLauncher::OnEnable() { ShowLoaded(); }

void RocketLauncher::ShowLoaded() {
  const PlayerInventory* inventory = PlayerInventory::instance.Get().Get();
  const InventoryItem* held = inventory ? inventory->WeaponInHands.get() : nullptr;
  // With nothing held, the rocket stays as it was.
  if (held) ShowRocket(held->Ammo != 0);
}

void RocketLauncher::ShowRocket(bool shown) {
  if (platform::GameObject* rocket = Rocket.Get()) rocket->SetActive(shown);
}
