#include "modes/siege_shop.h"

#include "platform/object/game_object.h"

bool SiegeShop::IsOpened() const {
  const platform::GameObject* panel = platform::ChildObject(transform(), 0);
  return panel && panel->ActiveSelf();
}

void SiegeShop::OpenShopUi() {
  if (platform::GameObject* panel = platform::ChildObject(transform(), 0)) panel->SetActive(true);
}

void SiegeShop::Awake() { Instance = this; }
