/*
 * Sends each log line to standard error and to every live LogCapture. The settings, the list of
 * captures and the times of limited lines sit in one process-wide state, and one mutex guards both
 * that state and the lines stored in the captures. Info, Warning, Error and Limited all end in
 * Write, which stamps the line with the current peer's name before handing it out.
 */
#include "platform/base/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct LogState {
  std::recursive_mutex mutex;  // Limited writes while it holds the lock
  std::vector<LogCapture*> captures;
  // Keyed by peer name, a newline and the caller's key; holds when that pair last got a line
  // through.
  std::unordered_map<std::string, std::chrono::steady_clock::time_point> lastLimited;
  std::function<std::string()> peerName;
  bool echo = true;
};

// A function-local static is built on first use, so logging also works from the constructors of
// other globals.
LogState& State() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

// The caller must keep the result in a named variable; a discarded temporary would unlock at once.
std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(State().mutex); }

}  // namespace

LogCapture::LogCapture() {
  auto lock = Lock();
  State().captures.push_back(this);
}

// Leaves the list under the lock, so no thread in Write can still be appending to this object when
// its lines are destroyed.
LogCapture::~LogCapture() {
  auto lock = Lock();
  auto& captures = State().captures;
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

// Copies under the lock, so the caller can walk the result while other threads keep writing.
std::vector<LogLine> LogCapture::Lines() const {
  auto lock = Lock();
  return lines_;
}

void LogCapture::Clear() {
  auto lock = Lock();
  lines_.clear();
}

int LogCapture::Count(std::string_view fragment) const {
  auto lock = Lock();
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
      [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; }));
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
  auto lock = Lock();
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(fragment) != std::string::npos;
  }));
}

int LogCapture::CountOnPeer(std::string_view peer, std::string_view fragment) const {
  auto lock = Lock();
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.peer == peer && l.text.find(fragment) != std::string::npos;
  }));
}

void Log::Info(std::string_view text, std::string_view context) { Write(LogLevel::Info, text, context); }
void Log::Warning(std::string_view text, std::string_view context) { Write(LogLevel::Warning, text, context); }
void Log::Error(std::string_view text, std::string_view context) { Write(LogLevel::Error, text, context); }

void Log::Write(LogLevel level, std::string_view text, std::string_view context) {
  auto lock = Lock();
  auto& state = State();
  // The peer name source runs with the lock held, on the thread that writes the line.
  LogLine line{level, std::string(text), std::string(context), state.peerName ? state.peerName() : std::string()};
  if (state.echo) {
    // A string_view need not end in a null character, so the text is printed with an explicit
    // length and the context from its copy in line.
    std::fprintf(stderr, "[%s]%s%s %.*s%s%s\n", LevelName(level), line.peer.empty() ? "" : " ",
                 line.peer.c_str(), static_cast<int>(text.size()), text.data(), context.empty() ? "" : " @",
                 line.context.c_str());
  }
  for (LogCapture* capture : state.captures) capture->lines_.push_back(line);
}

void Log::Limited(LogLevel level, std::string_view key, std::string_view text, double intervalSeconds) {
  // Each peer has its own allowance, so one noisy peer does not silence another.
  auto lock = Lock();
  auto& state = State();
  const std::string slot = (state.peerName ? state.peerName() : std::string()) + "\n" + std::string(key);
  auto now = std::chrono::steady_clock::now();
  auto it = state.lastLimited.find(slot);
  // A suppressed line leaves the stored time alone, so steady noise still gets through once per
  // interval: with 1 second, calls at 0, 0.6 and 1.2 write the first and the last.
  if (it != state.lastLimited.end() && std::chrono::duration<double>(now - it->second).count() < intervalSeconds) return;
  state.lastLimited[slot] = now;
  Write(level, text);
}

void Log::SetEcho(bool on) {
  auto lock = Lock();
  State().echo = on;
}

void Log::SetPeerNameSource(std::function<std::string()> source) {
  auto lock = Lock();
  State().peerName = std::move(source);
}

}  // namespace platform
