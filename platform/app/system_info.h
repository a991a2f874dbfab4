// What the game asks of the system it runs on: its language, the application's version, whether
// this is a development build, the memory in use, and opening a web address in the browser.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

enum class SystemLanguage { Unknown, English, Russian, Ukrainian, Belarusian, German, French, Spanish };

// "Russian" and so on; "Unknown" for Unknown.
std::string_view LanguageName(SystemLanguage language);

class SystemInfo {
 public:
  // The language set with SetLanguage, else $RUBBLE_LANGUAGE, else the first non-empty of
  // $LC_ALL, $LC_MESSAGES and $LANG.
  static SystemLanguage Language();
  // Pins the language (for tests); an empty optional returns to the environment.
  static void SetLanguage(std::optional<SystemLanguage> language);
  // A locale such as "ru_RU.UTF-8" or "uk", or a language name such as "Russian".
  static SystemLanguage ParseLanguage(std::string_view localeOrName);

  // The version the build was made with, e.g. "0.1.0".
  static std::string_view Version();
  // True in builds made with assertions on (the test preset), false in release builds: where the
  // game shows what only its developers should see.
  static bool IsDevelopmentBuild();
  // Bytes the allocator has handed out and not yet taken back, small and large blocks together.
  static std::size_t AllocatedBytes();

  // Starts the desktop's opener for an http:// or https:// address; anything else is refused with a
  // warning. True when the opener started.
  static bool OpenUrl(std::string_view url);
};

}  // namespace platform
