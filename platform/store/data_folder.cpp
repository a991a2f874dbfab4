/*
 * Picks the data folder from the environment and creates it. Resolve takes the first usable choice
 * and falls back on Home, which asks the user database when HOME is empty and settles for the
 * temporary folder last.
 */
#include "platform/store/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/base/log.h"
#include "platform/store/files.h"

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::filesystem::path Home() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  Log::Warning("No home folder is known; keeping the data folder in the system's temporary folder");
  std::error_code ignored;
  return std::filesystem::temp_directory_path(ignored);
}

std::filesystem::path Resolve() {
  std::string own = Env("RUBBLE_DATA_DIR");
  if (!own.empty()) return own;
  // The XDG rules say a relative value is to be ignored.
  std::filesystem::path xdg = Env("XDG_DATA_HOME");
  // An unset variable gives an empty path, which is not absolute either, so this one check covers
  // both cases.
  if (xdg.is_absolute()) return xdg / "rubble";
  return Home() / ".local" / "share" / "rubble";
}

}  // namespace

std::filesystem::path DataFolder::Path() {
  std::filesystem::path folder = Resolve();
  // The path is returned even if the folder cannot be made; CreateDirectories logs that.
  CreateDirectories(folder);
  return folder;
}

}  // namespace platform
