// File helpers for paths the caller gives. Reads return their error; writes log it and return false.
// Nothing here throws or runs a shell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/read_result.h"

namespace platform {

ReadResult<std::string> ReadTextFile(const std::filesystem::path& path);

// Writes a temporary file beside `path`, flushes it to disk and renames it over `path`, so a
// reader (or the next start after a crash) sees either the old contents or the new, never half.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateDirectories(const std::filesystem::path& folder);

// Names of the regular files in `folder`, sorted; only those ending in `extension` (".json") when given.
// A missing folder has no files.
std::vector<std::string> ListFiles(const std::filesystem::path& folder, std::string_view extension = {});

// True when a file was deleted; a missing file is not an error. Folders are refused.
bool DeleteFile(const std::filesystem::path& path);

// True for an existing regular file (after following links).
bool FileExists(const std::filesystem::path& path);

}  // namespace platform
