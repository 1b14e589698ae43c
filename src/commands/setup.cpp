/*
 * Start-up preparation that tolerates failure: run_setup returns nothing, and neither an
 * uncreatable data directory nor a missing bundled ffmpeg is treated as an error.
 */
#include "commands/setup.h"

#include <cstdlib>
#include <system_error>

#include "base/log.h"
#include "storage/app_data.h"

namespace quillcut {

std::optional<std::string> search_path_with_first(const std::optional<std::string>& search_path,
                                                  const std::filesystem::path& directory) {
  if (!search_path) return std::nullopt;
  // For /opt/ff and /usr/bin this gives /opt/ff:/usr/bin, so a lookup tries /opt/ff first.
  return directory.string() + ":" + *search_path;
}

void run_setup(const paths::Surroundings& from) {
  // A directory that cannot be made is reported later by the commands that need it.
  if (auto data_dir = app_data_dir(from)) {
    std::error_code ignored;
    std::filesystem::create_directories(data_dir.value(), ignored);
  }

  const auto ffmpeg = paths::bundled_ffmpeg(from);
  // A bare file name has no parent, and an empty entry in PATH would stand for the current
  // directory.
  if (!ffmpeg || !ffmpeg->has_parent_path()) return;
  const std::filesystem::path directory = ffmpeg->parent_path();
  if (auto search_path = search_path_with_first(from.variable("PATH"), directory)) {
    setenv("PATH", search_path->c_str(), 1);
  }
  log_record(LogLevel::Info, "Added bundled FFmpeg directory to PATH: " + directory.string());
}

}  // namespace quillcut
