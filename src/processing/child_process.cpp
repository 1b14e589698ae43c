#include "processing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string_view>

extern char** environ;

namespace quillcut {
namespace {

// Closes the descriptors it holds when it goes out of scope.
struct Pipe {
  std::array<int, 2> ends{-1, -1};
  ~Pipe() {
    close_end(0);
    close_end(1);
  }
  void close_end(int which) {
    if (ends[which] >= 0) close(ends[which]);
    ends[which] = -1;
  }
  // Close-on-exec, so a child started by another thread at the same time never holds our ends.
  bool open() { return pipe2(ends.data(), O_CLOEXEC) == 0; }
};

std::string system_reason(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

// How long the outputs stay open after the child has exited: a grandchild it left running may
// still hold them, and its life must not delay the answer.
constexpr auto kGraceAfterExit = std::chrono::milliseconds(500);
// How often a child that keeps its outputs open is checked for having exited.
constexpr int kExitCheckMs = 100;

// Reads both outputs until each reaches its end, or until the grace period after the child's
// exit runs out. Reading them together keeps a child that fills one pipe from blocking while
// we wait on the other. Fills in the wait status once the child has exited.
void drain(pid_t pid, int out_fd, int err_fd, ChildExit& exit, bool& reaped) {
  std::array<pollfd, 2> fds{pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&exit.out, &exit.err};
  char buffer[65536];
  int open_count = 2;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  while (open_count > 0) {
    if (!reaped && waitpid(pid, &exit.wait_status, WNOHANG) == pid) {
      reaped = true;
      deadline = std::chrono::steady_clock::now() + kGraceAfterExit;
    }
    int wait_ms = kExitCheckMs;
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      wait_ms = static_cast<int>(std::min<long>(left.count(), kExitCheckMs));
    }
    const int ready = poll(fds.data(), fds.size(), wait_ms);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

// In the forked child, before exec: only async-signal-safe calls. Reports a failure through
// `report` (close-on-exec, so a successful exec closes it empty) and ends.
[[noreturn]] void become(const std::vector<char*>& argv, const std::vector<char*>& env, pid_t parent,
                         const std::array<int, 3>& stdio, int report) {
  bool ready = true;
  for (int target = 0; target < 3 && ready; ++target) ready = dup2(stdio[target], target) >= 0;
  // The child must not outlive the host: a host that is killed takes its scripts with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  if (ready) execve(argv[0], argv.data(), env.data());
  const int code = errno;
  [[maybe_unused]] const ssize_t written = write(report, &code, sizeof code);
  _exit(127);
}

}  // namespace

Result<ChildExit> run_child(const std::vector<std::string>& argv, const Environment& extra) {
  Pipe input, output, errors, report;
  if (!input.open() || !output.open() || !errors.open() || !report.open()) return error(system_reason(errno));
  if (argv.empty() || argv.front().empty()) return error(system_reason(ENOENT));

  // Everything the child needs is built before the fork: after it, only async-signal-safe calls.
  std::vector<char*> raw;
  raw.reserve(argv.size() + 1);
  for (const std::string& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  raw.push_back(nullptr);
  std::vector<std::string> added;
  for (const auto& [name, value] : extra) added.push_back(name + "=" + value);
  std::vector<char*> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const auto& variable) {
      return text.starts_with(variable.first + "=");
    });
    if (!replaced) env.push_back(*entry);
  }
  for (std::string& entry : added) env.push_back(entry.data());
  env.push_back(nullptr);

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return error(system_reason(errno));
  if (pid == 0) become(raw, env, parent, {input.ends[0], output.ends[1], errors.ends[1]}, report.ends[1]);

  // The child holds its own copies; closing ours gives it an empty, closed input and lets
  // the reads below end when it exits.
  input.close_end(0);
  input.close_end(1);
  output.close_end(1);
  errors.close_end(1);
  report.close_end(1);

  int exec_failure = 0;
  ssize_t got = 0;
  while ((got = read(report.ends[0], &exec_failure, sizeof exec_failure)) < 0 && errno == EINTR) {
  }
  if (got == sizeof exec_failure) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error(system_reason(exec_failure));
  }

  ChildExit exit;
  bool reaped = false;
  drain(pid, output.ends[0], errors.ends[0], exit, reaped);
  while (!reaped && waitpid(pid, &exit.wait_status, 0) < 0) {
    if (errno != EINTR) return error(system_reason(errno));
  }
  return exit;
}

bool exited_successfully(int wait_status) { return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0; }

std::string exit_status_text(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (!WIFSIGNALED(wait_status)) return "unrecognised wait status: " + std::to_string(wait_status);
  const int signal = WTERMSIG(wait_status);
  std::string text = "signal: " + std::to_string(signal);
  if (const char* name = sigabbrev_np(signal)) text += std::string(" (SIG") + name + ")";
  if (WCOREDUMP(wait_status)) text += " (core dumped)";
  return text;
}

}  // namespace quillcut
