#include "paths/paths.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "base/identity.h"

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

// An absolute folder named by a variable, the way the XDG base directories are read.
std::optional<fs::path> absolute_variable(const Surroundings& from, const char* name) {
  auto value = from.variable(name);
  if (!value || !fs::path(*value).is_absolute()) return std::nullopt;
  return fs::path(*value);
}

// The value of one `XDG_..._DIR="$HOME/..."` line of user-dirs.dirs, read as the desktop's own
// library reads it: "$HOME" or an absolute path inside double quotes, backslash escaping a character.
std::optional<fs::path> user_dir_line(std::string_view line, std::string_view key, const fs::path& home) {
  const auto skip_blanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skip_blanks();
  if (!line.starts_with(key)) return std::nullopt;
  line.remove_prefix(key.size());
  skip_blanks();
  if (!line.starts_with('=')) return std::nullopt;
  line.remove_prefix(1);
  skip_blanks();
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  const bool under_home = line.starts_with("$HOME");
  if (under_home) {
    line.remove_prefix(5);
    if (line.starts_with('/')) line.remove_prefix(1);
  } else if (!line.starts_with('/')) {
    return std::nullopt;
  }
  std::string value;
  while (!line.empty() && line.front() != '"') {
    if (line.front() == '\\' && line.size() > 1) line.remove_prefix(1);
    value += line.front();
    line.remove_prefix(1);
  }
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  if (!under_home) return fs::path(value);
  return value.empty() ? home : home / value;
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

Result<Root> locate_root(const Surroundings& from) {
  if (auto overridden = from.variable(kResourceDirVariable)) return Root{*overridden, Layout::Overridden};

  const auto executable = from.executable();
  if (!executable) return error("Failed to get executable path");

  // An installed copy keeps its scripts, Python environment and icons in "resources" beside the
  // executable. Its scripts win over a "backend" folder that merely happens to lie four levels up
  // (a home folder's, for a copy installed under ~/.local).
  const auto directory = parent(*executable);
  const fs::path resources = directory ? *directory / "resources" : fs::path("resources");
  if (present(resources / "backend")) return Root{resources, Layout::Installed};

  // A source tree: the executable sits three folders below the folder that holds "backend".
  std::optional<fs::path> ancestor = *executable;
  for (int up = 0; up < 4 && ancestor; ++up) ancestor = parent(*ancestor);
  if (ancestor && present(*ancestor / "backend")) return Root{*ancestor, Layout::SourceTree};

  return Root{resources, Layout::Installed};
}

Result<fs::path> project_root(const Surroundings& from) {
  auto root = locate_root(from);
  if (!root) return std::move(root).take_error();
  return std::move(root.value().path);
}

std::optional<fs::path> documents_directory(const Surroundings& from) {
  const auto home = absolute_variable(from, "HOME");
  if (!home) return std::nullopt;
  const fs::path config = absolute_variable(from, "XDG_CONFIG_HOME").value_or(*home / ".config");

  std::optional<fs::path> documents;
  std::ifstream file(config / "user-dirs.dirs");
  // The last line naming the folder wins, as it does when the file is read as shell assignments.
  for (std::string line; std::getline(file, line);) {
    if (auto named = user_dir_line(line, "XDG_DOCUMENTS_DIR", *home)) documents = std::move(named);
  }
  return documents ? documents : home;
}

Result<fs::path> projects_directory(const Surroundings& from) {
  auto root = locate_root(from);
  if (!root) return std::move(root).take_error();
  if (root.value().layout != Layout::Installed) return root.value().path / "Projects";
  const auto documents = documents_directory(from);
  if (!documents) return error("Failed to create Projects directory: HOME names no absolute folder");
  return *documents / kProductName;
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

Result<std::string> service_address(const Surroundings& from) {
  static constexpr std::string_view kLoopback = "http://127.0.0.1:";
  const std::string name = kServiceAddressVariable;
  const auto value = from.variable(kServiceAddressVariable);
  if (!value || value->empty()) {
    return error("No processing service address: " + name +
                 " is not set. Start Quillcut with its launcher (make run, or the installed quillcut), "
                 "which starts the service and names it there");
  }
  const std::string_view port = std::string_view(*value).substr(std::min(value->size(), kLoopback.size()));
  const bool digits = !port.empty() && port.size() <= 5 && port.front() != '0' &&
                      port.find_first_not_of("0123456789") == std::string_view::npos;
  if (!value->starts_with(kLoopback) || !digits || std::stoi(std::string(port)) > 65535) {
    return error("No processing service address: " + name + " is \"" + *value + "\", not " + std::string(kLoopback) +
                 "PORT");
  }
  return *value;
}

}  // namespace quillcut::paths
