#pragma once

#include <string>

namespace quillcut {

// Runs one catalogue command without a window: prints the answer as JSON on standard
// output and returns 0, or prints the error text on standard error and returns 1.
int run_command_line(const std::string& command, const std::string& json_args);

}  // namespace quillcut
