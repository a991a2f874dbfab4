/*
 * Keeps one set of settings for each world, filled from the JSON table on first use. Override
 * writes to the same slot, so calling it before the first Current keeps the table from being read
 * at all. Entries are read one by one, and a bad one leaves the others usable.
 */
#include "ads/ad_settings.h"

#include <optional>
#include <utility>

#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/peer_local.h"

namespace {

constexpr const char* kTable = "tables/ads.json";

platform::PeerLocal<std::optional<AdSettings>> current;

void Read(const nlohmann::json& table, const char* key, std::string& into) {
  const auto it = table.find(key);
  if (it != table.end() && it->is_string()) {
    into = it->get<std::string>();
    return;
  }
  platform::Log::Error(std::string(kTable) + ": \"" + key + "\" is missing or not a text; it stays empty");
}

AdSettings ReadTable() {
  AdSettings settings;
  const std::optional<nlohmann::json> table = platform::Content::ReadJson(kTable);
  // Without a table the settings come back all empty. Current keeps them like any others, so the
  // read is not tried again.
  if (!table) return settings;
  if (!table->is_object()) {
    platform::Log::Error(std::string(kTable) + " is not a JSON object; advertising has no settings");
    return settings;
  }
  Read(*table, "appId", settings.appId);
  Read(*table, "bannerId", settings.bannerId);
  Read(*table, "RuzzBannerAdId", settings.RuzzBannerAdId);
  Read(*table, "defaultAdId", settings.defaultAdId);
  Read(*table, "RuzzDefaultAdId", settings.RuzzDefaultAdId);
  Read(*table, "sdkKey", settings.sdkKey);
  Read(*table, "echoAddress", settings.echoAddress);
  Read(*table, "geoAddress", settings.geoAddress);
  return settings;
}

}  // namespace

const AdSettings& AdSettings::Current() {
  std::optional<AdSettings>& settings = current.Get();
  // Callers get a reference into this slot, and a later Override changes what they see through it.
  if (!settings) settings = ReadTable();
  return *settings;
}

void AdSettings::Override(AdSettings settings) { current = std::move(settings); }
