// The Siege shop panel. Only opening it and asking whether it is open exist so far; its panel is the
// first child of its object.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class SiegeShop : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<SiegeShop>> Instance;

  bool IsOpened() const;
  // Shows the panel; its rows come with the shop's own issue.
  void OpenShopUi();

  void Awake() override;
};
