#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "paths/paths.h"

namespace quillcut {

// The search path with `directory` put first; an unset search path stays unset.
std::optional<std::string> search_path_with_first(const std::optional<std::string>& search_path,
                                                  const std::filesystem::path& directory);

// Once at start-up, before any command runs: creates the application data directory
// and puts the shipped ffmpeg first on the search path every child process inherits.
void run_setup(const paths::Surroundings& from);

}  // namespace quillcut
