#pragma once

#include <filesystem>

#include "base/result.h"
#include "paths/paths.h"

namespace quillcut {

// The per-user application data directory: the XDG data home joined with the identifier.
// The error names why it is unknown.
Result<std::filesystem::path> app_data_dir(const paths::Surroundings& from);

}  // namespace quillcut
