/*
 * Checks how the resource root, the Python interpreter, the backend script and the bundled ffmpeg
 * are found from the environment and the executable's place. Each case describes a small file
 * tree, the variables and the expected answers, with "@" for a temporary folder. The test builds
 * the tree, turns the case into a Surroundings and compares the four lookups. A last test covers
 * an executable whose path can't be determined.
 */
#include "paths/paths.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace quillcut::paths {
namespace {

using testing::TempDir;

// Written relative to the case's temporary folder; "@" in a value stands for that folder.
struct Case {
  std::string name;
  // A trailing slash asks for a folder, anything else for a file.
  std::vector<std::string> files;
  // Pairs of link and target; the target is not created.
  std::vector<std::pair<std::string, std::string>> dangling_links;
  std::map<std::string, std::string> variables;
  std::optional<std::string> executable;
  std::string root;
  std::string python;
  // Empty when no bundled ffmpeg should be found.
  std::optional<std::string> ffmpeg;
};

// Replaces each "@", not just a leading one, so a search path works too: with base /tmp/t,
// "@/usr/local/bin:@/usr/bin" becomes "/tmp/t/usr/local/bin:/tmp/t/usr/bin".
std::string expand(const std::string& text, const fs::path& base) {
  std::string out;
  for (char c : text) out += c == '@' ? base.string() : std::string(1, c);
  return out;
}

Surroundings surroundings_for(const Case& c, const fs::path& base) {
  std::map<std::string, std::string> variables;
  for (const auto& [name, value] : c.variables) variables[name] = expand(value, base);
  std::optional<fs::path> executable;
  if (c.executable) executable = expand(*c.executable, base);
  // Both functions capture copies, because the locals they read are gone once this returns.
  return Surroundings{
      .variable = [variables](const char* name) -> std::optional<std::string> {
        auto found = variables.find(name);
        // Unset and empty are kept apart: an empty QUILLCUT_RESOURCE_DIR still overrides the root,
        // as one case checks.
        if (found == variables.end()) return std::nullopt;
        return found->second;
      },
      .executable = [executable] { return executable; },
  };
}

// Four levels up from this file, past release, target and app, is @/home/u/src, where the source
// tree case puts its backend folder. Must be defined above kCases, which copies it during
// start-up.
const std::string kApp = "@/home/u/src/app/target/release/app";

// Where no interpreter exists anywhere, the expected answer is still .venv312/bin/python3.12 under
// the root. The cases on precedence create the losing candidates as well, so a changed order of
// lookup shows up.
const std::vector<Case> kCases = {
    {"override names the root even when missing", {}, {}, {{"QUILLCUT_RESOURCE_DIR", "/opt/q"}}, kApp,
     "/opt/q", "/opt/q/.venv312/bin/python3.12", std::nullopt},
    {"empty override is the relative empty root", {}, {}, {{"QUILLCUT_RESOURCE_DIR", ""}}, kApp,
     "", ".venv312/bin/python3.12", std::nullopt},
    {"source tree: backend four levels up", {"home/u/src/backend/x.py"}, {}, {}, kApp,
     "@/home/u/src", "@/home/u/src/.venv312/bin/python3.12", std::nullopt},
    {"installed copy: resources beside the executable", {}, {}, {}, kApp,
     "@/home/u/src/app/target/release/resources", "@/home/u/src/app/target/release/resources/.venv312/bin/python3.12",
     std::nullopt},
    {".venv312 wins over .venv",
     {"r/backend/", "r/.venv312/bin/python3.12", "r/.venv/bin/python3"}, {}, {}, "@/r/a/b/c/app",
     "@/r", "@/r/.venv312/bin/python3.12", std::nullopt},
    {"python/bin/python3 wins over every environment",
     {"r/backend/", "r/python/bin/python3", "r/.venv312/bin/python3.12", "r/.venv/bin/python3"}, {}, {},
     "@/r/a/b/c/app", "@/r", "@/r/python/bin/python3", std::nullopt},
    {"a dangling .venv312 link does not exist",
     {"r/backend/", "r/.venv/bin/python3"}, {{"r/.venv312/bin/python3.12", "@/nowhere"}}, {}, "@/r/a/b/c/app",
     "@/r", "@/r/.venv/bin/python3", std::nullopt},
    {"the search path is used when no environment exists",
     {"r/backend/", "usr/bin/python3"}, {}, {{"PATH", "@/usr/local/bin:@/usr/bin"}}, "@/r/a/b/c/app",
     "@/r", "@/usr/bin/python3", std::nullopt},
    {"ffmpeg beside the executable wins over binaries/",
     {"bin/ffmpeg", "bin/binaries/ffmpeg"}, {}, {{"QUILLCUT_RESOURCE_DIR", "/opt/q"}}, "@/bin/app",
     "/opt/q", "/opt/q/.venv312/bin/python3.12", "@/bin/ffmpeg"},
    {"ffmpeg in binaries/",
     {"bin/binaries/ffmpeg"}, {}, {{"QUILLCUT_RESOURCE_DIR", "/opt/q"}}, "@/bin/app",
     "/opt/q", "/opt/q/.venv312/bin/python3.12", "@/bin/binaries/ffmpeg"},
};

TEST(Paths, ResolvesRootInterpreterAndFfmpeg) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so files of one can't satisfy a lookup in the next.
    TempDir temp;
    for (const auto& file : c.files) {
      if (file.ends_with('/')) {
        fs::create_directories(temp.path() / file);
      } else {
        temp.write(file);
      }
    }
    for (const auto& [link, target] : c.dangling_links) {
      // The link's folder has to exist before the link can be made; the target needn't.
      fs::create_directories((temp.path() / link).parent_path());
      fs::create_symlink(expand(target, temp.path()), temp.path() / link);
    }
    const Surroundings from = surroundings_for(c, temp.path());

    EXPECT_EQ(project_root(from).value(), fs::path(expand(c.root, temp.path())));
    EXPECT_EQ(python_exe(from).value(), fs::path(expand(c.python, temp.path())));
    // No case creates video_editor.py, so this also shows that the path is built without looking
    // for the file.
    EXPECT_EQ(backend_script(from, "video_editor.py").value(),
              fs::path(expand(c.root, temp.path())) / "backend" / "video_editor.py");
    const auto ffmpeg = bundled_ffmpeg(from);
    if (c.ffmpeg) {
      ASSERT_TRUE(ffmpeg.has_value());
      EXPECT_EQ(*ffmpeg, fs::path(expand(*c.ffmpeg, temp.path())));
    } else {
      EXPECT_FALSE(ffmpeg.has_value());
    }
  }
}

// With no override set, the root depends on the executable and its error carries through to
// python_exe. For ffmpeg the same gap just means that none is bundled.
TEST(Paths, UndeterminableExecutableStopsRootButNotFfmpeg) {
  const Surroundings from{.variable = [](const char*) { return std::optional<std::string>{}; },
                          .executable = [] { return std::optional<fs::path>{}; }};
  EXPECT_EQ(project_root(from).error(), "Failed to get executable path");
  EXPECT_EQ(python_exe(from).error(), "Failed to get executable path");
  EXPECT_FALSE(bundled_ffmpeg(from).has_value());
}

}  // namespace
}  // namespace quillcut::paths
