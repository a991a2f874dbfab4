// Plain-English log lines at three levels, kept per peer so tests can assert what one peer wrote.
// Any thread may write: an in-process lobby service logs from its own workers.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
  std::string context;  // name of the object the line is about, or empty
  std::string peer;     // name of the world that was current, or empty
};

// Receives every line written while it exists, on any peer. Tests use it to assert lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // Lines whose text contains `fragment`, optionally only those of one level or peer.
  int Count(std::string_view fragment) const;
  int Count(LogLevel level, std::string_view fragment) const;
  int CountOnPeer(std::string_view peer, std::string_view fragment) const;
  bool Has(std::string_view fragment) const { return Count(fragment) > 0; }
  void Clear();

 private:
  friend class Log;
  std::vector<LogLine> lines_;
};

class Log {
 public:
  static void Info(std::string_view text, std::string_view context = {});
  static void Warning(std::string_view text, std::string_view context = {});
  static void Error(std::string_view text, std::string_view context = {});
  static void Write(LogLevel level, std::string_view text, std::string_view context = {});

  // Writes at most one line per `key` and peer each `intervalSeconds` of wall time; for hostile or
  // repeated input that would otherwise flood the log.
  static void Limited(LogLevel level, std::string_view key, std::string_view text, double intervalSeconds = 1.0);

  // The printed echo on standard error is on by default; tests that expect many lines may turn it off.
  static void SetEcho(bool on);
  // Who names the current peer in each line; the world installs it.
  static void SetPeerNameSource(std::function<std::string()> source);
};

}  // namespace platform
