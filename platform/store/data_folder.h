// The application's data folder, where preferences, saved maps and analytics lines live.
#pragma once

#include <filesystem>

namespace platform {

class DataFolder {
 public:
  // $RUBBLE_DATA_DIR, else $XDG_DATA_HOME/rubble, else ~/.local/share/rubble; created when missing.
  // Read from the environment on each call so that a test can point it at a temporary folder.
  static std::filesystem::path Path();
};

}  // namespace platform
