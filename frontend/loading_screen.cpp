/*
 * The first copy to wake puts itself in `instance` and outlives scene changes; a static call then
 * switches its first child on, and the scene-loaded event switches it off.
 */
#include "frontend/loading_screen.h"

#include "platform/object/game_object.h"
#include "platform/object/world.h"

void LoadingScreen::StartLoading() {
  if (LoadingScreen* screen = instance.Get().Get()) screen->SetOverlay(true);
}

bool LoadingScreen::Showing() const {
  const platform::Transform* overlay = transform().GetChild(0);
  return overlay && overlay->gameObject().ActiveSelf();
}

void LoadingScreen::Awake() {
  if (LoadingScreen* existing = instance.Get().Get(); existing && existing != this) {
    platform::Destroy(gameObject());
    return;
  }
  instance = this;
  sceneLoaded_ = GetWorld().SceneLoaded().Subscribe([this](int) { SetOverlay(false); });
  subscribed_ = true;
  GetWorld().DontDestroyOnLoad(gameObject());
}

void LoadingScreen::OnDestroy() {
  // A duplicate that Awake turned away never subscribed, so its id is still the default 0 and must
  // not be handed back.
  if (subscribed_) GetWorld().SceneLoaded().Unsubscribe(sceneLoaded_);
  if (instance.Get().Get() == this) instance = nullptr;
}

void LoadingScreen::SetOverlay(bool shown) {
  if (platform::Transform* overlay = transform().GetChild(0)) overlay->gameObject().SetActive(shown);
}
