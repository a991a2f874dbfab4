// Stored preferences (ints, floats and texts by key), kept as "prefs.json" in a folder.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

class PreferenceStore {
 public:
  // Preferences of `folder`/prefs.json; the file is read on first use.
  explicit PreferenceStore(std::filesystem::path folder);

  // The application's store, in the data folder; the platform saves it at quit.
  static PreferenceStore& Default();

  // A key of another type gives the default, except that an int reads as a float.
  int GetInt(std::string_view key, int defaultValue = 0);
  float GetFloat(std::string_view key, float defaultValue = 0.0f);
  std::string GetString(std::string_view key, std::string_view defaultValue = {});

  void SetInt(std::string_view key, int value);
  // NaN and infinities cannot be stored in JSON; they are refused with a warning.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the file atomically when anything changed since it was read or saved.
  bool Save();

  const std::filesystem::path& File() const { return file_; }

  using Value = std::variant<int, float, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

 private:
  Values& Loaded();
  void Load();
  void SetAside(const std::string& reason);
  void Set(std::string_view key, Value value);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  Values values_;
  bool loaded_ = false;
  bool changed_ = false;
};

}  // namespace platform
