/*
 * Starts a program with posix_spawn and collects what it prints through one pipe, which a
 * background thread drains into output_. That thread appends under mutex_ and signals arrived_, on
 * which WaitForLine sleeps until its pattern matches. Wait and the destructor collect the exit
 * through Reap, the one place that sets status_. Once status_ is set no more signals are sent,
 * because the system may give a reaped pid to another process.
 */
#include "apps/rubble/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

extern char** environ;

namespace {

// Inherited entries that are overridden are left out, so the child does not see a name twice. The
// name ends at the first '=': "A=b=c" is matched as "A".
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const std::string line = *entry;
    if (!overrides.count(line.substr(0, line.find('=')))) merged.push_back(line);
  }
  for (const auto& [name, value] : overrides) merged.push_back(name + "=" + value);
  return merged;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the spawn returns. The
// closing null marks the end of the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment) {
  // Neither end leaks into this or any later child: only the duplicates on its outputs stay open.
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  std::vector<std::string> args = arguments;
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write end open, the reader would never see end of file and joining
  // it would hang.
  close(pipeEnds[1]);
  reader_ = std::thread([this, fd = pipeEnds[0]] { Read(fd); });
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    Reap(0);
  }
  if (reader_.joinable()) reader_.join();
}

void ChildProcess::Read(int fd) {
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    std::lock_guard lock(mutex_);
    output_.append(buffer, static_cast<std::size_t>(got));
    arrived_.notify_all();
  }
  close(fd);
}

void ChildProcess::Reap(int options) {
  int raw = 0;
  if (waitpid(pid_, &raw, options) != pid_) return;
  // A death by signal is reported as shells do: SIGKILL, number 9, gives 137.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

std::optional<std::string> ChildProcess::WaitForLine(const std::regex& pattern, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  std::smatch match;
  const auto found = [&] { return std::regex_search(output_, match, pattern); };
  if (!arrived_.wait_for(lock, limit, found)) return std::nullopt;
  return match.size() > 1 ? match[1].str() : match[0].str();
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::nullopt;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!status_ && std::chrono::steady_clock::now() < until) {
    Reap(WNOHANG);
    if (!status_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!status_) {
    kill(pid_, SIGKILL);
    Reap(0);
    return std::nullopt;
  }
  // The reader ends at end of file, so after the join Output holds everything that came through
  // the pipe.
  if (reader_.joinable()) reader_.join();
  return status_;
}

void ChildProcess::Terminate() {
  if (pid_ > 0 && !status_) kill(pid_, SIGTERM);
}

std::string ChildProcess::Output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

std::string ChildProcess::LastLine() const {
  std::lock_guard lock(mutex_);
  std::istringstream lines(output_);
  std::string line;
  std::string last;
  while (std::getline(lines, line)) {
    if (!line.empty()) last = line;
  }
  return last;
}
