#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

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

// How the program was found: run from a source tree, installed, or pointed at a root by the override.
enum class Layout { Overridden, SourceTree, Installed };

struct Root {
  fs::path path;
  Layout layout;
};

// The project root together with how it was found.
Result<Root> locate_root(const Surroundings& from);

// The folder holding the processing scripts and the program's resources.
Result<fs::path> project_root(const Surroundings& from);

// The user's documents folder as the desktop names it (XDG_DOCUMENTS_DIR in user-dirs.dirs),
// else the home folder, as xdg-user-dir answers; nothing when no home folder is known.
std::optional<fs::path> documents_directory(const Surroundings& from);

// Where projects are kept: "Projects" in a source tree or an overridden root, and the user's documents
// folder joined with the product name when installed, since an installed copy's folder is not the user's.
Result<fs::path> projects_directory(const Surroundings& from);

// The Python interpreter to run the scripts with; the path may not exist.
Result<fs::path> python_exe(const Surroundings& from);

// The path of a script in the project's "backend" folder; nothing checks it exists.
Result<fs::path> backend_script(const Surroundings& from, const std::string& script_name);

// The ffmpeg shipped beside the executable, if any.
std::optional<fs::path> bundled_ffmpeg(const Surroundings& from);

// The processing service's address as its launcher named it: "http://127.0.0.1:" and a port. The
// page's content policy admits it, so nothing else is taken.
Result<std::string> service_address(const Surroundings& from);

}  // namespace quillcut::paths
