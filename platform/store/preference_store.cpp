/*
 * Keeps preferences in a map that is filled from the file on first use and written back only by
 * Save. Getters and setters reach the map through Loaded(), which calls Load once; changes then
 * set `changed_`, which Save checks and clears. Loading is all or nothing: a file that fails to
 * parse or holds one bad entry is renamed aside and the store starts empty. Because changes are
 * made after loading, a Save writes the file's earlier entries along with the new ones.
 */
#include "platform/store/preference_store.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/files.h"
#include "platform/store/json_records.h"

namespace platform {
namespace {

using Json = nlohmann::json;
using Values = PreferenceStore::Values;

// Each preference is written as {"key": {"int": 3}}, {"key": {"float": 0.5}} or {"key": {"text": "x"}}
// so that its type survives a reload.
Json ToJson(const PreferenceStore::Value& value) {
  if (const int* i = std::get_if<int>(&value)) return {{"int", *i}};
  // Widening to double is exact, so the cast back in FloatFromJson restores the same float.
  if (const float* f = std::get_if<float>(&value)) return {{"float", static_cast<double>(*f)}};
  return {{"text", std::get<std::string>(value)}};
}

Json ToJson(const Values& values) {
  // Starts as an object so that an empty store is written as {}; a default Json is null, which
  // ValuesFromJson would refuse.
  Json file = Json::object();
  for (const auto& [key, value] : values) file[key] = ToJson(value);
  return file;
}

// The parser stores non-negative integers as unsigned and negative ones as signed. Unsigned must
// be tested first because is_number_integer() is true for both. 3000000000 is above 2147483647 and
// gives nothing, as does 1.5, which is neither kind.
std::optional<int> IntFromJson(const Json& value) {
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
  } else if (value.is_number_integer()) {
    auto i = value.get<std::int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::optional<float> FloatFromJson(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  auto d = value.get<double>();
  // Checked before the cast, since converting a double outside float's range is undefined: 1e300
  // is refused. The negated form also refuses NaN, for which each comparison is false.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
}

std::optional<PreferenceStore::Value> ValueFromJson(const Json& entry) {
  // Exactly one member is required, which also makes begin() valid below.
  if (!entry.is_object() || entry.size() != 1) return std::nullopt;
  const std::string& type = entry.begin().key();
  const Json& value = entry.begin().value();
  // An empty optional from either number helper converts to an empty result, so a value out of
  // range counts as a bad entry.
  if (type == "int") return IntFromJson(value);
  if (type == "float") return FloatFromJson(value);
  if (type == "text" && value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

ReadResult<Values> ValuesFromJson(const Json& file) {
  if (!file.is_object()) return {std::nullopt, "the file is not a JSON object"};
  Values values;
  for (const auto& [key, entry] : file.items()) {
    std::optional<PreferenceStore::Value> value = ValueFromJson(entry);
    // One bad entry rejects the whole file, so the caller never gets part of the preferences.
    if (!value) return {std::nullopt, "\"" + key + "\" is not one int, float or text in range"};
    values.emplace(key, std::move(*value));
  }
  return {std::move(values), {}};
}

std::string UtcTimestamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  // The name has a resolution of one second, so two files set aside within it get the same stamp;
  // FreeAsideName tells them apart with "-2", "-3" and so on.
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// A name beside `file` that no earlier corrupt file holds, so none is ever replaced.
std::filesystem::path FreeAsideName(const std::filesystem::path& file) {
  std::string base = file.string() + ".corrupt-" + UtcTimestamp();
  std::error_code ignored;
  if (!std::filesystem::exists(base, ignored)) return base;
  for (int n = 2;; ++n) {
    std::string candidate = base + "-" + std::to_string(n);
    if (!std::filesystem::exists(candidate, ignored)) return candidate;
  }
}

}  // namespace

// `folder_` is declared before `file_` and so initialised first; `file_` must be built from the
// member, as the parameter has been moved from.
PreferenceStore::PreferenceStore(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / "prefs.json") {}

PreferenceStore& PreferenceStore::Default() {
  // Built on the first call, which fixes the folder for the rest of the process.
  static PreferenceStore store(DataFolder::Path());
  return store;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
  auto it = Loaded().find(key);
  if (it == values_.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  // A stored float is not truncated to an int; it gives the default.
  return value != nullptr ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
  auto it = Loaded().find(key);
  if (it == values_.end()) return defaultValue;
  if (const float* value = std::get_if<float>(&it->second)) return *value;
  // Large ints are rounded to the nearest float: 16777217 reads as 16777216.
  if (const int* value = std::get_if<int>(&it->second)) return static_cast<float>(*value);
  return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
  auto it = Loaded().find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // Returns before Set, so the key keeps its earlier value and nothing is marked as changed.
  if (!std::isfinite(value)) {
    Log::Warning("Preference \"" + std::string(key) + "\" not set: " + std::to_string(value) +
                 " is not a finite number");
    return;
  }
  Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool PreferenceStore::HasKey(std::string_view key) { return Loaded().find(key) != values_.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = Loaded().find(key);
  // Deleting an absent key leaves `changed_` alone, so it causes no write.
  if (it == values_.end()) return;
  values_.erase(it);
  changed_ = true;
}

void PreferenceStore::DeleteAll() {
  // Loads before clearing; otherwise a later first read would bring the old entries back.
  Loaded().clear();
  changed_ = true;
}

bool PreferenceStore::Save() {
  if (!changed_) return true;
  // The folder comes first because the atomic writer does not create it. On failure `changed_`
  // stays set, so a later Save tries again.
  if (!CreateDirectories(folder_) || !WriteJsonFile(file_, ToJson(values_))) return false;
  changed_ = false;
  return true;
}

PreferenceStore::Values& PreferenceStore::Loaded() {
  if (!loaded_) Load();
  return values_;
}

void PreferenceStore::Load() {
  // Set before reading so that each early return below also counts as loaded; the file is read,
  // and a problem logged, once per store.
  loaded_ = true;
  ReadResult<std::string> text = ReadTextFile(file_);
  // No file yet is the normal first start, so nothing is logged.
  if (text.missing) return;
  if (!text) {
    Log::Error(text.error + "; starting with no preferences");
    return;
  }
  // Only the file name goes into the parse error, because SetAside logs the full path.
  ReadResult<Json> json = ParseJson(*text.value, file_.filename().string());
  ReadResult<Values> values = json ? ValuesFromJson(*json.value) : ReadResult<Values>{std::nullopt, json.error};
  if (!values) {
    SetAside(values.error);
    return;
  }
  values_ = std::move(*values.value);
}

// Keeps the corrupt file for the player or a developer to look at; the next Save starts a new one.
void PreferenceStore::SetAside(const std::string& reason) {
  std::filesystem::path aside = FreeAsideName(file_);
  std::error_code error;
  // The new name is in the same folder, so this is a plain rename that leaves the contents
  // untouched. If it fails the file stays where it is and the log line says so.
  std::filesystem::rename(file_, aside, error);
  std::string kept = error ? "could not move it aside (" + error.message() + ")"
                           : "kept it as \"" + aside.filename().string() + "\"";
  Log::Error("Preferences file \"" + file_.string() + "\" is corrupt (" + reason + "); " + kept +
             " and started with no preferences");
}

void PreferenceStore::Set(std::string_view key, Value value) {
  Values& values = Loaded();
  auto it = values.find(key);
  if (it == values.end()) {
    // The lookup above works on the string_view directly; a std::string key is made only for a new
    // entry.
    values.emplace(std::string(key), std::move(value));
  } else {
    // Replaces the type along with the value, so a key can change from int to text.
    it->second = std::move(value);
  }
  changed_ = true;
}

}  // namespace platform
