#pragma once

#include "base/json.h"
#include "base/result.h"
#include "commands/command.h"
#include "commands/file_scope.h"

namespace quillcut {

// What a page may ask of the host beyond the command interface's own checks. A page
// can be made to run script it did not ship, so a command whose row says it writes a file writes
// only where the user chose in a save dialog during this run or into the program's own folders,
// and one whose row says it reaches the network reaches only the AI providers' own addresses. The
// command line is the user's own and is not held to this.
Result<Done> check_page_call(const FileScope& scope, const Command& command, const Json& args);

}  // namespace quillcut
