#pragma once

#include <string>
#include <vector>

#include "lib/result.h"

namespace quillcut {

// How a finished child process ended, with everything it wrote.
struct ChildExit {
  int wait_status = 0;
  std::string out;
  std::string err;
};

// Runs `argv[0]` with the argument list `argv` directly, never through a shell. The child
// inherits the environment and working directory, reads an empty, closed standard input,
// and has both outputs captured in full. Waits without a time limit. The error is the
// system's reason why the process could not be started.
Result<ChildExit> run_child(const std::vector<std::string>& argv);

bool exited_successfully(int wait_status);

// "exit status: 1", or "signal: 9 (SIGKILL)" with " (core dumped)" when a core was written.
std::string exit_status_text(int wait_status);

}  // namespace quillcut
