#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "paths/paths.h"

namespace quillcut::autosave {

// "autosave.json" in the application data directory; the host never looks inside it.
// Replaces the file in one step, so a failed write leaves the previous autosave readable.
Result<Done> write(const paths::Surroundings& from, std::string_view data);

// The text last written, or nothing when there is no autosave; content that is not UTF-8 is an error.
Result<std::optional<std::string>> read(const paths::Surroundings& from);

// A missing file counts as removed.
Result<Done> remove(const paths::Surroundings& from);

}  // namespace quillcut::autosave
