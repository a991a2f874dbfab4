#include "platform/app/system_info.h"

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "platform/base/log.h"
#include "platform/base/text.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; the compiler ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

extern char** environ;

namespace platform {
namespace {

struct Known {
  std::string_view code;
  SystemLanguage language;
};

constexpr std::array<Known, 7> kKnown = {{
    {"en", SystemLanguage::English},
    {"ru", SystemLanguage::Russian},
    {"uk", SystemLanguage::Ukrainian},
    {"be", SystemLanguage::Belarusian},
    {"de", SystemLanguage::German},
    {"fr", SystemLanguage::French},
    {"es", SystemLanguage::Spanish},
}};

std::optional<SystemLanguage>& Pinned() {
  static std::optional<SystemLanguage> language;
  return language;
}

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text::ToLower(text.substr(0, prefix.size())) == prefix;
}

// Only a plain web address is handed on: the opener would also run files and other schemes.
bool IsWebAddress(std::string_view url) {
  std::size_t scheme = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
  if (scheme == 0 || url.size() == scheme) return false;
  for (char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// The address as it may appear in one log line: control characters shown as '?', and cut short.
std::string Printable(std::string_view url) {
  std::string shown(text::CutUtf8(url, 200));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

}  // namespace

std::string_view LanguageName(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::Unknown: return "Unknown";
    case SystemLanguage::English: return "English";
    case SystemLanguage::Russian: return "Russian";
    case SystemLanguage::Ukrainian: return "Ukrainian";
    case SystemLanguage::Belarusian: return "Belarusian";
    case SystemLanguage::German: return "German";
    case SystemLanguage::French: return "French";
    case SystemLanguage::Spanish: return "Spanish";
  }
  return "Unknown";
}

SystemLanguage SystemInfo::Language() {
  if (Pinned()) return *Pinned();
  for (const char* name : {"RUBBLE_LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string_view value = Env(name);
    if (!value.empty()) return ParseLanguage(value);
  }
  return SystemLanguage::Unknown;
}

void SystemInfo::SetLanguage(std::optional<SystemLanguage> language) { Pinned() = language; }

SystemLanguage SystemInfo::ParseLanguage(std::string_view localeOrName) {
  std::string lower = text::ToLower(localeOrName);
  std::string code = lower.substr(0, lower.find_first_of("_.@-"));
  for (const Known& known : kKnown) {
    if (code == known.code || lower == text::ToLower(LanguageName(known.language))) return known.language;
  }
  return SystemLanguage::Unknown;
}

std::string_view SystemInfo::Version() { return RUBBLE_VERSION; }

bool SystemInfo::IsDevelopmentBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

std::size_t SystemInfo::AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  // Under the address sanitizer its own allocator serves every block, and the C library's counts stay empty.
  return __sanitizer_get_current_allocated_bytes();
#else
  // Blocks in the heap's arenas, and the large ones mapped on their own.
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

bool SystemInfo::OpenUrl(std::string_view url) {
  if (!IsWebAddress(url)) {
    Log::Warning("Not opening \"" + Printable(url) + "\": only http:// and https:// addresses are opened");
    return false;
  }
  std::string program = "xdg-open";
  std::string address(url);
  std::array<char*, 3> argv = {program.data(), address.data(), nullptr};
  pid_t child = 0;
  int error = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    Log::Warning("Could not start xdg-open for \"" + Printable(url) + "\": " +
                 std::error_code(error, std::generic_category()).message());
    return false;
  }
  // The opener may outlive the call by seconds; reaping it off the main thread keeps no zombie.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  return true;
}

}  // namespace platform
