/*
 * Reads, writes, lists and deletes files on top of POSIX calls and std::filesystem. ReadTextFile
 * puts its failure message in the result, while the functions that write, list and delete log
 * theirs. A write fills a temporary file beside the target and renames it over the target once
 * complete, so a reader finds the old contents or the new, not a part.
 */
#include "platform/store/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/base/log.h"

namespace platform {
namespace {

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// Built by appending: GCC 12 warns falsely (-Wrestrict) on `"\"" + text + "\""` at -O3.
std::string Quoted(const std::filesystem::path& path) {
  std::string quoted(1, '"');
  quoted += path.native();
  quoted += '"';
  return quoted;
}

// One write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
// other 6. Empty contents succeed without a call.
bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t written = ::write(fd, contents.data(), contents.size());
    // A signal interrupted the call before a byte was written, so the same bytes are offered
    // again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Appends what is left in `fd` to `text`; returns the errno that stopped it, or 0 at the end.
int ReadAll(int fd, std::string& text) {
  char buffer[16384];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// The file lies in the target's own folder because rename does not work across file systems.
// Process id and counter keep names apart between processes and threads: for a.json in process 812
// the first is .a.json.tmp-812-0.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::string name(1, '.');
  name += path.filename().native();
  name += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return path.parent_path() / name;
}

// Fills the temporary file; on failure returns the errno that stopped it.
int WriteTemporary(const std::filesystem::path& temporary, std::string_view contents) {
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int error = 0;
  // The bytes are forced to disk before the caller renames the file; otherwise a power cut could
  // leave the target's name on an incomplete file. EIO stands in when errno is 0, since 0 would
  // tell the caller that all went well.
  if (!WriteAll(fd, contents) || ::fsync(fd) != 0) error = errno != 0 ? errno : EIO;
  // A failing close counts only when nothing failed before it, so the first cause is the one
  // reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

ReadResult<std::string> ReadTextFile(const std::filesystem::path& path) {
  ReadResult<std::string> result;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOENT also covers a parent folder that does not exist. Other failures, such as lacking
    // rights, do not count as missing.
    result.missing = errno == ENOENT;
    result.error = "Could not read " + Quoted(path) + ": " + Reason(errno);
    return result;
  }
  struct stat info {};
  std::string text;
  int error = 0;
  // Opening a folder for reading succeeds, so the type has to be checked. It is asked of the open
  // descriptor, because the path could name another file by then.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.error = "Could not read " + Quoted(path) + ": not a regular file";
  } else if ((error = ReadAll(fd, text)) != 0) {
    result.error = "Could not read " + Quoted(path) + ": " + Reason(error);
  } else {
    result.value = std::move(text);
  }
  ::close(fd);
  return result;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents) {
  std::filesystem::path temporary = TemporaryBeside(path);
  int error = WriteTemporary(temporary, contents);
  // Until this succeeds, the target keeps its old contents.
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    Log::Error("Could not write " + Quoted(path) + ": " + Reason(error));
    return false;
  }
  return true;
}

bool CreateDirectories(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Looks at the folder itself, since create_directories also returns false for one that was
  // already there.
  if (std::filesystem::is_directory(folder)) return true;
  Log::Error("Could not create the folder " + Quoted(folder) + ": " +
             (error ? error.message() : std::string("a file is in the way")));
  return false;
}

std::vector<std::string> ListFiles(const std::filesystem::path& folder, std::string_view extension) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) {
    // A folder that does not exist yet is an empty list, not an error.
    if (error != std::errc::no_such_file_or_directory) {
      Log::Error("Could not list " + Quoted(folder) + ": " + error.message());
    }
    return names;
  }
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    std::error_code typeError;
    // The extension is compared as plain text, dot included, and an empty one matches every name.
    // An entry whose type cannot be read is left out.
    if (it->is_regular_file(typeError) && name.ends_with(extension)) names.push_back(std::move(name));
  }
  if (error) Log::Error("Could not list all of " + Quoted(folder) + ": " + error.message());
  // The system lists entries in no fixed order; sorting gives callers the same order each time.
  std::sort(names.begin(), names.end());
  return names;
}

bool DeleteFile(const std::filesystem::path& path) {
  std::error_code error;
  // remove would also delete an empty folder, so folders are turned away first. symlink_status
  // looks at the link itself, so a link to a folder passes and only the link is removed.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
    Log::Warning("Not deleting " + Quoted(path) + ": it is a folder");
    return false;
  }
  bool removed = std::filesystem::remove(path, error);
  if (error) Log::Error("Could not delete " + Quoted(path) + ": " + error.message());
  // Also false when there was nothing to delete, which is not logged as an error.
  return removed;
}

bool FileExists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace platform
