/*
 * Checks how the program finds its root, interpreter, ffmpeg, projects folder and service address,
 * using injected surroundings instead of the real environment. Table rows describe files,
 * variables and an executable with "@" for a temporary folder; the helpers create the files and
 * expand the text, and the tests compare the answers with paths expanded the same way. The files
 * have to exist before a look-up is made, because the answers depend on what is on disk at that
 * moment.
 */
#include "paths/paths.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/identity.h"
#include "base/tests/temp_dir.h"

namespace quillcut::paths {
namespace {

using testing::TempDir;

// Written relative to the case's temporary folder; "@" in a value stands for that folder.
struct Case {
  std::string name;
  // Already relative to the temporary folder, so these are joined to it without expansion and
  // carry no "@".
  std::vector<std::string> files;
  // Link first, then target. The link is relative to the temporary folder, while the target is
  // expanded and is not created.
  std::vector<std::pair<std::string, std::string>> dangling_links;
  // A name left out here counts as unset, whatever the machine running the tests has set.
  std::map<std::string, std::string> variables;
  std::optional<std::string> executable;
  std::string root;
  // With no interpreter on disk or on the search path this is the .venv312 path under the root,
  // which python_exe returns without it existing.
  std::string python;
  // Nothing means that no bundled ffmpeg may be found.
  std::optional<std::string> ffmpeg;
};

// Replaces each "@", not just a leading one, so a search path works too: with base /tmp/x,
// "@/usr/local/bin:@/usr/bin" becomes "/tmp/x/usr/local/bin:/tmp/x/usr/bin". Text without "@"
// comes back unchanged.
std::string expand(const std::string& text, const fs::path& base) {
  std::string out;
  for (char c : text) out += c == '@' ? base.string() : std::string(1, c);
  return out;
}

// Both look-ups capture their expanded values by copy, so the result stays usable after the
// arguments are gone.
Surroundings surroundings_for(const std::map<std::string, std::string>& written_variables,
                              const std::optional<std::string>& written_executable, const fs::path& base) {
  std::map<std::string, std::string> variables;
  for (const auto& [name, value] : written_variables) variables[name] = expand(value, base);
  std::optional<fs::path> executable;
  if (written_executable) executable = expand(*written_executable, base);
  return Surroundings{
      .variable = [variables](const char* name) -> std::optional<std::string> {
        auto found = variables.find(name);
        // Unset differs from set but empty: an empty QUILLCUT_RESOURCE_DIR is found here and still
        // overrides the root, giving an empty path.
        if (found == variables.end()) return std::nullopt;
        return found->second;
      },
      .executable = [executable] { return executable; },
  };
}

// A name ending in "/" is a folder; any other an empty file.
void make_files(const TempDir& temp, const std::vector<std::string>& files) {
  for (const auto& file : files) {
    if (file.ends_with('/')) {
      fs::create_directories(temp.path() / file);
    } else {
      // Content and permissions don't matter for interpreters and ffmpeg, since the look-ups only
      // ask whether the path exists.
      temp.write(file);
    }
  }
}

// Four parents up from here, through release, target and app, is "@/home/u/src", so a "backend"
// folder there makes this a source tree. It is defined before the tables because they copy it
// while being initialised.
const std::string kApp = "@/home/u/src/app/target/release/app";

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
    {"installed copy: its own scripts win over a backend folder four levels up",
     {"home/u/backend/", "home/u/.local/lib/quillcut/resources/backend/",
      "home/u/.local/lib/quillcut/resources/python/bin/python3"},
     {}, {}, "@/home/u/.local/lib/quillcut/quillcut", "@/home/u/.local/lib/quillcut/resources",
     "@/home/u/.local/lib/quillcut/resources/python/bin/python3", std::nullopt},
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
    TempDir temp;
    make_files(temp, c.files);
    for (const auto& [link, target] : c.dangling_links) {
      // Creating a symbolic link does not create its parent folders, so they have to be there
      // first.
      fs::create_directories((temp.path() / link).parent_path());
      fs::create_symlink(expand(target, temp.path()), temp.path() / link);
    }
    const Surroundings from = surroundings_for(c.variables, c.executable, temp.path());

    EXPECT_EQ(project_root(from).value(), fs::path(expand(c.root, temp.path())));
    EXPECT_EQ(python_exe(from).value(), fs::path(expand(c.python, temp.path())));
    // The script is not created in any row: the answer is the root joined with "backend" and the
    // name, without a check on disk.
    EXPECT_EQ(backend_script(from, "video_editor.py").value(),
              fs::path(expand(c.root, temp.path())) / "backend" / "video_editor.py");
    const auto ffmpeg = bundled_ffmpeg(from);
    if (c.ffmpeg) {
      // Stops the test here when nothing was found, so that the next line does not dereference an
      // empty optional.
      ASSERT_TRUE(ffmpeg.has_value());
      EXPECT_EQ(*ffmpeg, fs::path(expand(*c.ffmpeg, temp.path())));
    } else {
      EXPECT_FALSE(ffmpeg.has_value());
    }
  }
}

// The variables must be unset as well, since an override would settle the root before the
// executable is asked for. python_exe starts from the root and passes its error on unchanged,
// while bundled_ffmpeg has no error to give and answers nothing.
TEST(Paths, UndeterminableExecutableStopsRootButNotFfmpeg) {
  const Surroundings from{.variable = [](const char*) { return std::optional<std::string>{}; },
                          .executable = [] { return std::optional<fs::path>{}; }};
  EXPECT_EQ(project_root(from).error(), "Failed to get executable path");
  EXPECT_EQ(python_exe(from).error(), "Failed to get executable path");
  EXPECT_FALSE(bundled_ffmpeg(from).has_value());
}

// Where projects go: beside the scripts in a source tree, in the user's documents folder when installed.
struct ProjectsCase {
  std::string name;
  std::vector<std::string> files;
  std::map<std::string, std::string> variables;
  // The text of user-dirs.dirs under @/config, when the case has one.
  std::optional<std::string> user_dirs;
  std::optional<std::string> projects;  // nothing: an error
};

// Without an override or a backend folder, a row counts as installed. In the desktop's row, blanks
// around the key and "=" are skipped and the trailing slash dropped, so "$HOME/My Docs/" gives
// "@/home/u/My Docs/Quillcut". With the relative XDG_CONFIG_HOME, the empty file under .config is
// the one read, and as it names no folder the home folder is used. In the last row both backend
// folders exist, and the one in resources decides.
const std::vector<ProjectsCase> kProjectsCases = {
    {"source tree: Projects under the root", {"home/u/src/backend/"}, {{"HOME", "@/home/u"}}, std::nullopt,
     "@/home/u/src/Projects"},
    {"overridden root: Projects under it", {}, {{"QUILLCUT_RESOURCE_DIR", "/opt/q"}, {"HOME", "@/home/u"}},
     "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/opt/q/Projects"},
    {"installed: the documents folder the desktop names",
     {},
     {{"HOME", "@/home/u"}, {"XDG_CONFIG_HOME", "@/config"}},
     "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR = \"$HOME/My Docs/\"\n",
     "@/home/u/My Docs/Quillcut"},
    {"installed: an absolute documents folder, the last line winning",
     {},
     {{"HOME", "@/home/u"}, {"XDG_CONFIG_HOME", "@/config"}},
     "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"/srv/papers \\\"q\\\"\"\n",
     "/srv/papers \"q\"/Quillcut"},
    {"installed: relative and unquoted entries are ignored",
     {},
     {{"HOME", "@/home/u"}, {"XDG_CONFIG_HOME", "@/config"}},
     "XDG_DOCUMENTS_DIR=\"Documents\"\nXDG_DOCUMENTS_DIR=$HOME/Documents\n", "@/home/u/Quillcut"},
    {"installed: no user-dirs.dirs means the home folder", {}, {{"HOME", "@/home/u"}}, std::nullopt,
     "@/home/u/Quillcut"},
    {"installed: a relative XDG_CONFIG_HOME falls back to ~/.config",
     {"home/u/.config/user-dirs.dirs"},
     {{"HOME", "@/home/u"}, {"XDG_CONFIG_HOME", "config"}},
     "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n", "@/home/u/Quillcut"},
    {"installed: no absolute HOME is an error", {}, {{"HOME", "home"}}, std::nullopt, std::nullopt},
    {"installed with a backend folder four levels up: still the documents folder",
     {"home/u/src/backend/", "home/u/src/app/target/release/resources/backend/"}, {{"HOME", "@/home/u"}},
     std::nullopt, "@/home/u/Quillcut"},
};

TEST(Paths, ProjectsGoBesideTheScriptsOrToTheUsersDocuments) {
  for (const ProjectsCase& c : kProjectsCases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    make_files(temp, c.files);
    // Read only by rows that set XDG_CONFIG_HOME to "@/config"; elsewhere it must have no effect.
    if (c.user_dirs) temp.write("config/user-dirs.dirs", *c.user_dirs);
    // The executable is the same for all rows, so the files and the override alone decide the
    // layout.
    const Surroundings from = surroundings_for(c.variables, kApp, temp.path());

    const auto projects = projects_directory(from);
    if (c.projects) {
      ASSERT_TRUE(projects.ok()) << projects.error();
      EXPECT_EQ(projects.value(), fs::path(expand(*c.projects, temp.path())));
    } else {
      ASSERT_FALSE(projects.ok());
      // Only the prefix is compared, which leaves the reason after it free to change.
      EXPECT_TRUE(projects.error().starts_with("Failed to create Projects directory: "));
    }
  }
}

// The page may reach the address named, so only a loopback port is taken.
TEST(Paths, ServiceAddressIsTheLaunchersLoopbackPort) {
  // The port must be one to five digits with no leading zero, and at most 65535. 65536 passes the
  // digit check and is refused by its value, 08123 by its first digit, and "8123; script-src *" by
  // its length and its other characters. An unset and an empty variable give the same message.
  const struct {
    std::optional<std::string> named;
    std::string answer;
  } cases[] = {
      {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
      {"http://127.0.0.1:65535", "http://127.0.0.1:65535"},
      {std::nullopt, "error: No processing service address: QUILLCUT_SERVICE_URL is not set. Start Quillcut with its "
                     "launcher (make run, or the installed quillcut), which starts the service and names it there"},
      {"", "error: No processing service address: QUILLCUT_SERVICE_URL is not set. Start Quillcut with its "
           "launcher (make run, or the installed quillcut), which starts the service and names it there"},
      {"http://example.com:80", "error: No processing service address: QUILLCUT_SERVICE_URL is \"http://example.com:80\", "
                                "not http://127.0.0.1:PORT"},
      {"http://127.0.0.1:8123; script-src *", "error: No processing service address: QUILLCUT_SERVICE_URL is "
                                              "\"http://127.0.0.1:8123; script-src *\", not http://127.0.0.1:PORT"},
      {"http://127.0.0.1:65536", "error: No processing service address: QUILLCUT_SERVICE_URL is "
                                 "\"http://127.0.0.1:65536\", not http://127.0.0.1:PORT"},
      {"http://127.0.0.1:", "error: No processing service address: QUILLCUT_SERVICE_URL is \"http://127.0.0.1:\", "
                            "not http://127.0.0.1:PORT"},
      {"http://127.0.0.1:08123", "error: No processing service address: QUILLCUT_SERVICE_URL is "
                                 "\"http://127.0.0.1:08123\", not http://127.0.0.1:PORT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named.value_or("(unset)"));
    std::map<std::string, std::string> variables;
    // Left out of the map when the case names nothing, so that unset and empty are tried
    // separately.
    if (c.named) variables[kServiceAddressVariable] = *c.named;
    // The executable is absent and the base is arbitrary: service_address reads just the one
    // variable, and no address here contains "@".
    const auto found = service_address(surroundings_for(variables, std::nullopt, fs::path("/")));
    // Folds value and error into one string, so a single table column can hold either outcome.
    EXPECT_EQ(found ? found.value() : "error: " + found.error(), c.answer);
  }
}

}  // namespace
}  // namespace quillcut::paths
