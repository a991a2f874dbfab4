// The advertising settings of the build, from tables/ads.json: the networks' identifiers, the second
// network's SDK key (never logged) and the addresses of the country lookup (empty: no lookup).
#pragma once

#include <string>

struct AdSettings {
  std::string appId;
  std::string bannerId;
  std::string RuzzBannerAdId;
  std::string defaultAdId;
  std::string RuzzDefaultAdId;
  std::string sdkKey;
  std::string echoAddress;
  std::string geoAddress;

  // The current world's settings, read once; a missing or malformed entry is logged and left empty.
  static const AdSettings& Current();
  // Used in place of the table by the current world from now on.
  static void Override(AdSettings settings);
};
