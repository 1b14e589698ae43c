#include "base/log.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "base/token_redaction.h"

namespace quillcut {

void log_record(LogLevel level, std::string_view message) {
  // Records quote the page's errors, and so its media addresses; a command run from the command
  // line writes them on streams that nothing else redacts.
  const std::string shown = without_service_token(message);
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::fprintf(stderr, "[%s %s app_lib] %.*s\n", stamp, level == LogLevel::Error ? "ERROR" : "INFO ",
               static_cast<int>(shown.size()), shown.data());
}

}  // namespace quillcut
