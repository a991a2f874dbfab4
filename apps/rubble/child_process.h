// A program the process tests start: its standard output and error read into one text as they
// come, waits with time limits, and the process always ended and reaped by the destructor.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

class ChildProcess {
 public:
  // Runs `arguments` (the program first) with this process's environment and `environment` over it.
  ChildProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // The first group of the first output line that `pattern` matches, once one has come.
  std::optional<std::string> WaitForLine(const std::regex& pattern, std::chrono::milliseconds limit);
  // The exit status, or none when the process did not end in time (it is then killed).
  std::optional<int> Wait(std::chrono::milliseconds limit);
  // Asks the process to stop (SIGTERM).
  void Terminate();
  std::string Output() const;
  std::string LastLine() const;

 private:
  void Read(int fd);
  void Reap(int options);

  pid_t pid_ = -1;
  std::optional<int> status_;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::string output_;
};
