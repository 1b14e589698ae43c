#pragma once

#include <string_view>

namespace quillcut {

enum class LogLevel { Info, Error };

// One record of the host's log, with any access token in an address it quotes hidden; records go
// to standard error.
void log_record(LogLevel level, std::string_view message);

}  // namespace quillcut
