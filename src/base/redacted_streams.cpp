#include "base/redacted_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/token_redaction.h"

namespace quillcut {
namespace {

// A line longer than this is passed on before its end comes, so nothing waits on it without bound.
constexpr std::size_t kLongestLine = 64 * 1024;

struct Relay {
  int from;
  int to;
  std::string pending;
};

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // Nobody reads the stream any more: what follows is dropped, and the writers are not held up.
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Passes on the whole lines received so far, or everything at the end of the stream: the token is
// looked for in whole lines, since a read may end in the middle of one.
void pass_on(Relay& relay, bool everything) {
  std::size_t end = relay.pending.rfind('\n');
  end = end == std::string::npos ? 0 : end + 1;
  if (everything || relay.pending.size() >= kLongestLine) end = relay.pending.size();
  if (end == 0) return;
  write_all(relay.to, without_service_token(std::string_view(relay.pending).substr(0, end)));
  relay.pending.erase(0, end);
}

[[noreturn]] void run_relays(std::array<Relay, 2> relays) {
  // It stops when its writers do, not with them: a Ctrl+C in the terminal must not cut off the
  // last words of the program it relays for, nor a stream whose reader went away the other one.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(signal_number, SIG_IGN);
  prctl(PR_SET_NAME, "quillcut-log");
  std::array<pollfd, 2> polled{pollfd{relays[0].from, POLLIN, 0}, pollfd{relays[1].from, POLLIN, 0}};
  char buffer[16384];
  int open = 2;
  while (open > 0) {
    if (poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      const ssize_t got = read(polled[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        relays[i].pending.append(buffer, static_cast<std::size_t>(got));
        pass_on(relays[i], false);
        continue;
      }
      pass_on(relays[i], true);
      close(polled[i].fd);
      polled[i].fd = -1;
      --open;
    }
  }
  _exit(0);
}

// In the relaying process: every descriptor it inherited is closed but its streams and the two
// pipes it reads, so that it holds nothing open (a connection, a lock file) for anyone.
void keep_only(int first, int second) {
  const auto [low, high] = std::minmax(first, second);
  close(STDIN_FILENO);
  if (low > 3) close_range(3, static_cast<unsigned>(low - 1), 0);
  if (high > low + 1) close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
  close_range(static_cast<unsigned>(high + 1), ~0U, 0);
}

}  // namespace

void redact_standard_streams() {
  std::array<int, 2> out{-1, -1};
  std::array<int, 2> err{-1, -1};
  const auto close_pipes = [&] {
    for (const int fd : {out[0], out[1], err[0], err[1]})
      if (fd >= 0) close(fd);
  };
  // A pipe on descriptor 0, 1 or 2 (a program started with one of them closed) would be closed below.
  if (pipe2(out.data(), O_CLOEXEC) != 0 || out[0] <= STDERR_FILENO || pipe2(err.data(), O_CLOEXEC) != 0) {
    close_pipes();
    return;
  }
  std::fflush(nullptr);
  const pid_t relay = fork();
  if (relay == 0) {
    close(out[1]);
    close(err[1]);
    keep_only(out[0], err[0]);
    run_relays({Relay{out[0], STDOUT_FILENO, {}}, Relay{err[0], STDERR_FILENO, {}}});
  }
  if (relay > 0) {
    // dup2 leaves the new descriptors inheritable, so the processes started from now on write here too.
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
  }
  close_pipes();
}

}  // namespace quillcut
