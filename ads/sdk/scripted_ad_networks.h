// The scripted pair of networks, installed for the current world: what test fixtures use, so that
// no placeholder advertisement appears over the scenes they draw.
#pragma once

#include <memory>

#include "ads/sdk/ad_networks.h"
#include "ads/sdk/scripted_default_network.h"
#include "ads/sdk/scripted_ruzz_network.h"

struct ScriptedAdNetworks {
  std::shared_ptr<ScriptedDefaultNetwork> first = std::make_shared<ScriptedDefaultNetwork>();
  std::shared_ptr<ScriptedRuzzNetwork> second = std::make_shared<ScriptedRuzzNetwork>();

  static ScriptedAdNetworks Install() {
    ScriptedAdNetworks scripted;
    AdNetworks::Install({scripted.first, scripted.second});
    return scripted;
  }
};
