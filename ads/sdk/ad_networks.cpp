/*
 * Holds one pair of networks per world and fills each empty slot separately on lookup, so
 * installing just one network leaves a placeholder for the other.
 */
#include "ads/sdk/ad_networks.h"

#include "ads/sdk/placeholder_default_network.h"
#include "ads/sdk/placeholder_ruzz_network.h"
#include "platform/object/peer_local.h"

namespace {

platform::PeerLocal<AdNetworks> installed;

}  // namespace

AdNetworks& AdNetworks::Current() {
  AdNetworks& networks = installed.Get();
  if (!networks.first) networks.first = std::make_shared<PlaceholderDefaultNetwork>();
  if (!networks.second) networks.second = std::make_shared<PlaceholderRuzzNetwork>();
  return networks;
}

void AdNetworks::Install(AdNetworks networks) { installed = std::move(networks); }
