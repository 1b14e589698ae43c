#include "modules/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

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

// Reads both outputs until each reaches its end; reading them together keeps a child
// that fills one pipe from blocking while we wait on the other.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds{pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&out, &err};
  char buffer[65536];
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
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

}  // namespace

Result<ChildExit> run_child(const std::vector<std::string>& argv) {
  Pipe input, output, errors;
  if (!input.open() || !output.open() || !errors.open()) return error(system_reason(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.ends[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.ends[1], STDERR_FILENO);

  std::vector<char*> raw;
  raw.reserve(argv.size() + 1);
  for (const std::string& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  raw.push_back(nullptr);

  pid_t pid = 0;
  const char* program = argv.empty() ? "" : argv.front().c_str();
  const int started = posix_spawn(&pid, program, &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return error(system_reason(started));

  // The child holds its own copies; closing ours gives it an empty, closed input and lets
  // the reads below end when it exits.
  input.close_end(0);
  input.close_end(1);
  output.close_end(1);
  errors.close_end(1);

  ChildExit exit;
  drain(output.ends[0], errors.ends[0], exit.out, exit.err);
  while (waitpid(pid, &exit.wait_status, 0) < 0) {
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
