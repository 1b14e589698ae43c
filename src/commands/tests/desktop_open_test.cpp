#include "commands/desktop_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "base/tests/temp_dir.h"

namespace quillcut::desktop_open {
namespace {

namespace fs = std::filesystem;

// A folder on the search path whose xdg-open records what it was asked to open.
struct FakeDesktop {
  testing::TempDir temp;
  fs::path bin = temp.path() / "bin";
  fs::path opened = temp.path() / "opened.txt";
  std::map<std::string, std::optional<std::string>> variables{{"PATH", bin.string()}};

  FakeDesktop() {
    const auto script = temp.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.string() + ".part\" && mv \"" +
                                                       opened.string() + ".part\" \"" + opened.string() + "\"\n");
    chmod(script.c_str(), 0755);
  }

  paths::Surroundings surroundings() const {
    return {[this](const char* name) -> std::optional<std::string> {
              const auto found = variables.find(name);
              return found == variables.end() ? std::nullopt : found->second;
            },
            [] { return std::optional<fs::path>(); }};
  }

  // What xdg-open was given; it runs on its own, so it is waited for.
  std::string handed_over() const {
    for (int i = 0; i < 200 && !fs::exists(opened); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return fs::exists(opened) ? testing::slurp(opened) : "";
  }
};

TEST(DesktopOpen, HandsTheFileOrItsFolderToTheDesktop) {
  const struct {
    const char* name;
    bool show;
    std::optional<std::string> bus;
    bool folder;
  } cases[] = {
      {"play opens the file itself", false, std::nullopt, false},
      {"show in folder without a session bus opens the folder", true, std::nullopt, true},
      {"show in folder with a bus that does not answer opens the folder", true, "unix:path=/nonexistent/bus", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDesktop desktop;
    desktop.variables["DBUS_SESSION_BUS_ADDRESS"] = c.bus;
    const auto file = desktop.temp.write("out/talk edited.mp4", "x");
    const auto done =
        c.show ? show_in_folder(desktop.surroundings(), file) : open_with_default_app(desktop.surroundings(), file);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(desktop.handed_over(), (c.folder ? file.parent_path() : file).string());
  }
}

TEST(DesktopOpen, RefusesWhatIsNotAFileAndSaysWhenNothingCanOpenIt) {
  FakeDesktop desktop;
  const auto file = desktop.temp.write("talk.mp4", "x");
  const struct {
    const char* name;
    fs::path path;
    std::optional<std::string> search;
    std::string refusal;
  } cases[] = {
      {"a missing file", desktop.temp.path() / "gone.mp4", desktop.bin.string(), "No such file: "},
      {"a folder", desktop.temp.path(), desktop.bin.string(), "No such file: "},
      {"a relative path", "talk.mp4", desktop.bin.string(), "The path must be absolute: "},
      // Shown in its folder, the folder is what could not be opened.
      {"no xdg-open on the search path", file, "/nonexistent", "Cannot open " + desktop.temp.path().string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.variables["PATH"] = c.search;
    for (const auto& done : {show_in_folder(desktop.surroundings(), c.path),
                             open_with_default_app(desktop.surroundings(), c.path)}) {
      ASSERT_FALSE(done);
      EXPECT_EQ(done.error().substr(0, c.refusal.size()), c.refusal);
    }
  }
  EXPECT_FALSE(fs::exists(desktop.opened));
}

}  // namespace
}  // namespace quillcut::desktop_open
