// A tab control of the Siege shop: its button shows the tab of the authored number.
#pragma once

#include <cstdint>

#include "platform/object/behaviour.h"

class ShopTabButton : public platform::Behaviour {
 public:
  // 0 weapons, 1 gear.
  std::int32_t tab = 0;

  void OpenTab();
};
