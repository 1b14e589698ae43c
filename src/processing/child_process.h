#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace quillcut {

// How a finished child process ended, with everything it wrote.
struct ChildExit {
  int wait_status = 0;
  std::string out;
  std::string err;
};

// Variables set for a child in addition to (or in place of) the inherited ones.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs `argv[0]` with the argument list `argv` directly, never through a shell. The child
// inherits the environment (plus `extra`) and working directory, reads an empty, closed
// standard input, and has both outputs captured. It is killed if the host dies first. Waits
// for its exit without a time limit; outputs still held open by a process it left behind are
// read for a short grace period only. The error is the system's reason why the process could
// not be started.
Result<ChildExit> run_child(const std::vector<std::string>& argv, const Environment& extra = {});

bool exited_successfully(int wait_status);

// "exit status: 1", or "signal: 9 (SIGKILL)" with " (core dumped)" when a core was written.
std::string exit_status_text(int wait_status);

}  // namespace quillcut
