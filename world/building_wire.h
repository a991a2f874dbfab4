// The check every handler of building's remote calls makes before it acts: the rows it names are in
// the catalogues and its vectors are finite numbers. A refusal logs one rate-limited error line per
// sender, naming the sender, and the handler then does nothing.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/math.h"
#include "platform/net/net_log.h"
#include "platform/net/net_message.h"

inline bool AcceptBuildingCall(std::string_view call, platform::ClientId sender, bool rowsKnown,
                               std::initializer_list<platform::Vector3> vectors) {
  bool finite = true;
  for (const platform::Vector3& v : vectors) finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  if (rowsKnown && finite) return true;
  const std::string who = std::to_string(sender);
  platform::NetLog(platform::LogLevel::Error, "building.refused." + std::string(call) + "." + who,
                   "Refused " + std::string(call) + " from client " + who + ": " +
                       (rowsKnown ? "a vector is not a finite number" : "a row outside the catalogues"));
  return false;
}
