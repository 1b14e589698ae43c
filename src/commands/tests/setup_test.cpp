/*
 * Checks that setup puts a shipped ffmpeg folder at the front of the search path and creates the
 * application data folder. The fixture saves and restores PATH, and points the executable and data
 * locations into a temporary folder. A real shell is started to see the path that child processes
 * inherit.
 */
#include "commands/setup.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/tests/temp_dir.h"

namespace quillcut {
namespace {

using testing::TempDir;

TEST(SearchPath, PutsTheShippedFolderFirstOnlyWhenSet) {
  EXPECT_EQ(search_path_with_first(std::string("/usr/bin:/bin"), "/opt/q/binaries"), "/opt/q/binaries:/usr/bin:/bin");
  // Set but empty differs from unset: the separator is still added, while an unset path stays
  // unset.
  EXPECT_EQ(search_path_with_first(std::string(""), "/opt/q/binaries"), "/opt/q/binaries:");
  EXPECT_EQ(search_path_with_first(std::nullopt, "/opt/q/binaries"), std::nullopt);
}

// The setup step changes this process's own search path; each case restores it.
class Setup : public ::testing::Test {
 protected:
  // The value is copied because a later setenv may invalidate the pointer from getenv.
  void SetUp() override { saved_ = std::getenv("PATH") ? std::optional<std::string>(std::getenv("PATH")) : std::nullopt; }
  void TearDown() override {
    if (saved_) {
      setenv("PATH", saved_->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }

  // The executable itself need not exist; only its folder matters to these tests.
  paths::Surroundings in(const TempDir& temp) const {
    auto from = paths::process_surroundings();
    const auto executable = temp.path() / "bin" / "quillcut";
    const auto data_home = (temp.path() / "data").string();
    from.executable = [executable] { return std::optional(executable); };
    // Copied before the member is replaced, so the new function can pass other names on to the old
    // one without calling itself.
    auto real = from.variable;
    from.variable = [real, data_home](const char* name) {
      return std::string(name) == "XDG_DATA_HOME" ? std::optional(data_home) : real(name);
    };
    return from;
  }

  std::optional<std::string> saved_;
};

// Uses an absolute shell path, so starting it does not depend on the PATH under test.
std::string child_search_path() {
  gchar* out = nullptr;
  const gchar* argv[] = {"/bin/sh", "-c", "printf %s \"$PATH\"", nullptr};
  // The null environment argument makes the child inherit this process's environment, including
  // changes made by setenv.
  EXPECT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                           nullptr, nullptr, nullptr));
  std::string text = out ? out : "";
  g_free(out);
  return text;
}

TEST_F(Setup, ChildProcessesFindTheShippedFfmpegFirst) {
  TempDir temp;
  temp.write("bin/binaries/ffmpeg");
  setenv("PATH", "/usr/bin:/bin", 1);
  run_setup(in(temp));
  EXPECT_EQ(child_search_path(), (temp.path() / "bin" / "binaries").string() + ":/usr/bin:/bin");
  EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "data" / "com.quillcut.app"));
}

TEST_F(Setup, WithoutShippedFfmpegOrSearchPathNothingChanges) {
  TempDir temp;
  setenv("PATH", "/usr/bin:/bin", 1);
  run_setup(in(temp));
  EXPECT_STREQ(std::getenv("PATH"), "/usr/bin:/bin");

  // An ffmpeg directly beside the executable, together with an unset PATH, must not cause PATH to
  // be created.
  temp.write("bin/ffmpeg");
  unsetenv("PATH");
  run_setup(in(temp));
  EXPECT_EQ(std::getenv("PATH"), nullptr);
}

}  // namespace
}  // namespace quillcut
