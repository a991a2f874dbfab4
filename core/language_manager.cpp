/*
 * Translates texts by using the English original as the key into a Russian table. The table is
 * read on the first lookup in a language other than 0 and then kept; a text without an entry comes
 * back unchanged.
 */
#include "core/language_manager.h"

#include "core/localized_text.h"
#include "core/settings_manager.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace {

std::unordered_map<std::string, std::string> ReadRussianTable() {
  std::unordered_map<std::string, std::string> table;
  auto json = platform::Content::ReadJson("text/russian.json");
  if (!json || !json->contains("entries") || !(*json)["entries"].is_array()) {
    platform::Log::Error("text/russian.json has no \"entries\" list; texts stay English");
    return table;
  }
  for (const auto& entry : (*json)["entries"]) {
    // The null default makes an absent key fail the string check, so one bad entry is skipped and
    // the rest still load.
    if (!entry.is_object() || !entry.value("key", nlohmann::json()).is_string() ||
        !entry.value("value", nlohmann::json()).is_string()) {
      platform::Log::Error("text/russian.json: an entry without a text key and value was skipped");
      continue;
    }
    // When a key occurs twice, emplace keeps the first value.
    table.emplace(entry["key"].get<std::string>(), entry["value"].get<std::string>());
  }
  return table;
}

}  // namespace

const std::unordered_map<std::string, std::string>& LanguageManager::RussianLanguage() {
  // Read once per process; a failed read leaves an empty table that is not retried.
  static const std::unordered_map<std::string, std::string> table = ReadRussianTable();
  return table;
}

std::string LanguageManager::GetLocalizedString(std::string_view original) {
  if (Language.Get() == 0) return std::string(original);
  const auto& table = RussianLanguage();
  // Only the searched text is lowercased, so keys in the file must be lower case to be found.
  auto it = table.find(platform::text::ToLower(original));
  return it == table.end() ? std::string(original) : it->second;
}

void LanguageManager::ChangeLanguage(int id) {
  if (id == Language.Get()) return;
  // Set before the refreshes below, so lookups they make already use the new language.
  Language = id;
  if (SettingsManager* settings = SettingsManager::instance.Get().Get()) settings->ReloadSettings();
  LocalizedText::LocalizeAll();
}

void LanguageManager::Awake() {
  instance = this;
  GetWorld().DontDestroyOnLoad(gameObject());
}
