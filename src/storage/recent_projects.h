#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.h"
#include "paths/paths.h"

namespace quillcut::recent_projects {

// How many projects File > Open Recent offers.
inline constexpr std::size_t kLimit = 10;

// The projects last opened or saved, newest first, from "recent-projects.json" in the application
// data directory. The list only saves the user steps: a missing or unreadable file is an empty list.
std::vector<std::string> read(const paths::Surroundings& from);

// Puts `path` first (once) and keeps the newest kLimit; answers the new list.
Result<std::vector<std::string>> note(const paths::Surroundings& from, const std::string& path);

}  // namespace quillcut::recent_projects
