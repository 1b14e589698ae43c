#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "lib/result.h"

namespace quillcut::paths {

namespace fs = std::filesystem;

// Where the look-ups read the process's surroundings; tests inject their own.
struct Surroundings {
  // An environment variable's value when it is set and valid UTF-8 text.
  std::function<std::optional<std::string>(const char* name)> variable;
  // The running executable's absolute path, when it can be determined.
  std::function<std::optional<fs::path>()> executable;
};

// The real process: its environment and /proc/self/exe.
Surroundings process_surroundings();

// The variable that, when set, names the project root outright.
inline constexpr const char* kResourceDirVariable = "QUILLCUT_RESOURCE_DIR";

// The folder holding the processing scripts and the program's resources.
Result<fs::path> project_root(const Surroundings& from);

// The Python interpreter to run the scripts with; the path may not exist.
Result<fs::path> python_exe(const Surroundings& from);

// The path of a script in the project's "backend" folder; nothing checks it exists.
Result<fs::path> backend_script(const Surroundings& from, const std::string& script_name);

// The ffmpeg shipped beside the executable, if any.
std::optional<fs::path> bundled_ffmpeg(const Surroundings& from);

}  // namespace quillcut::paths
