/*
 * Formats a record as one line with a UTC timestamp and level; the explicit length allows messages
 * that have no terminating NUL.
 */
#include "base/log.h"

#include <cstdio>
#include <ctime>

namespace quillcut {

void log_record(LogLevel level, std::string_view message) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::fprintf(stderr, "[%s %s app_lib] %.*s\n", stamp, level == LogLevel::Error ? "ERROR" : "INFO ",
               static_cast<int>(message.size()), message.data());
}

}  // namespace quillcut
