// The two advertising networks a world's advertising talks to: the placeholders that draw on the
// screen, unless other implementations (the scripted ones of the tests) were installed.
#pragma once

#include <memory>

#include "ads/sdk/default_ad_network.h"
#include "ads/sdk/ruzz_ad_network.h"

struct AdNetworks {
  std::shared_ptr<DefaultAdNetwork> first;
  std::shared_ptr<RuzzAdNetwork> second;

  // The current world's networks; the placeholders are made on first use when none were installed.
  static AdNetworks& Current();
  // For the current world from now on; an empty pair goes back to the placeholders.
  static void Install(AdNetworks networks);
};
