// The loading overlay, one per application and kept across scene loads: shown from the start of a
// match's loading until a scene has finished loading. It takes pointer events, so nothing under it
// (Play, say) can be pressed while it shows.
#pragma once

#include "platform/base/event.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class LoadingScreen : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<LoadingScreen>> instance;

  // Shows the overlay of the live loading screen, when there is one.
  static void StartLoading();
  bool Showing() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void SetOverlay(bool shown);

  platform::Subscription sceneLoaded_ = 0;
  bool subscribed_ = false;
};
