#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "paths/paths.h"

namespace quillcut {

// The per-user application data directory: the XDG data home joined with the identifier.
// The error names why it is unknown.
Result<std::filesystem::path> app_data_dir(const paths::Surroundings& from);

// A file the host keeps in that directory; the error starts "No app data directory: ".
Result<std::filesystem::path> app_data_file(const paths::Surroundings& from, std::string_view name);

}  // namespace quillcut
