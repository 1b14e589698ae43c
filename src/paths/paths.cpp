#include "paths/paths.h"

#include <glib.h>

#include <cstdlib>
#include <system_error>

namespace quillcut::paths {
namespace {

// Follows symbolic links, like asking for the path's metadata: a dangling link does not exist.
bool present(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

// A path's parent, or nothing for a root or an empty path.
std::optional<fs::path> parent(const fs::path& path) {
  if (!path.has_relative_path()) return std::nullopt;
  return path.parent_path();
}

}  // namespace

Surroundings process_surroundings() {
  return Surroundings{
      .variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr || !g_utf8_validate(value, -1, nullptr)) return std::nullopt;
        return std::string(value);
      },
      .executable = []() -> std::optional<fs::path> {
        std::error_code failed;
        fs::path self = fs::read_symlink("/proc/self/exe", failed);
        if (failed || self.empty()) return std::nullopt;
        return self;
      },
  };
}

Result<fs::path> project_root(const Surroundings& from) {
  if (auto overridden = from.variable(kResourceDirVariable)) return fs::path(*overridden);

  const auto executable = from.executable();
  if (!executable) return error("Failed to get executable path");

  // A source tree: the executable sits three folders below the folder that holds "backend".
  std::optional<fs::path> ancestor = *executable;
  for (int up = 0; up < 4 && ancestor; ++up) ancestor = parent(*ancestor);
  if (ancestor && present(*ancestor / "backend")) return *ancestor;

  if (auto directory = parent(*executable)) return *directory / "resources";
  return fs::path("resources");
}

Result<fs::path> python_exe(const Surroundings& from) {
  auto root = project_root(from);
  if (!root) return root;
  const fs::path& r = root.value();

  for (const fs::path& candidate : {
           r / "python" / "bin" / "python3",
           r / ".venv312" / "bin" / "python3.12",
           r / ".venv312" / "bin" / "python",
           r / ".venv" / "bin" / "python3",
           r / ".venv" / "bin" / "python",
           r / "venv" / "bin" / "python3",
           r / "venv" / "bin" / "python",
       }) {
    if (present(candidate)) return candidate;
  }

  if (auto search_path = from.variable("PATH")) {
    std::string_view rest = *search_path;
    while (true) {
      const auto colon = rest.find(':');
      const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / "python3";
      if (present(candidate)) return candidate;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }

  // Running this fails with the script runner's start error, which says what is missing.
  return r / ".venv312" / "bin" / "python3.12";
}

Result<fs::path> backend_script(const Surroundings& from, const std::string& script_name) {
  auto root = project_root(from);
  if (!root) return root;
  return root.value() / "backend" / script_name;
}

std::optional<fs::path> bundled_ffmpeg(const Surroundings& from) {
  const auto executable = from.executable();
  if (!executable) return std::nullopt;
  const auto directory = parent(*executable);
  if (!directory) return std::nullopt;
  for (const fs::path& candidate : {*directory / "ffmpeg", *directory / "binaries" / "ffmpeg"}) {
    if (present(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace quillcut::paths
