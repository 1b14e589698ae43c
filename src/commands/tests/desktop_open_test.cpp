#include "commands/desktop_open.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "base/tests/temp_dir.h"
#include "base/tests/waiting.h"

namespace quillcut::desktop_open {
namespace {

namespace fs = std::filesystem;

// A folder on the search path whose xdg-open records what it was asked to open.
struct FakeDesktop {
  // Must stay the first member: `bin` and `opened` are initialised from it, in declaration order.
  testing::TempDir temp;
  fs::path bin = temp.path() / "bin";
  fs::path opened = temp.path() / "opened.txt";
  // An empty optional stands for a variable that is not set.
  std::map<std::string, std::optional<std::string>> variables{{"PATH", bin.string()}};

  FakeDesktop() {
    // Written under another name and then moved, so `opened` exists only once its content is
    // complete; a waiting reader never sees half a path. `printf '%s'` adds no newline, which lets
    // the tests compare exactly.
    const auto script = temp.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.string() + ".part\" && mv \"" +
                                                       opened.string() + ".part\" \"" + opened.string() + "\"\n");
    // Without the execute bit the search path lookup would not accept the script.
    chmod(script.c_str(), 0755);
  }

  paths::Surroundings surroundings() const {
    // Looks in the map at the time of the call, through `this`, so the result must not outlive
    // this object.
    return {[this](const char* name) -> std::optional<std::string> {
              const auto found = variables.find(name);
              return found == variables.end() ? std::nullopt : found->second;
            },
            [] { return std::optional<fs::path>(); }};
  }

  // What xdg-open was given; it runs on its own, so it is waited for.
  std::string handed_over() const {
    // On a timeout the message is returned in place of the path, so the failed comparison shows
    // the reason.
    const auto ran = testing::eventually([this] { return fs::exists(opened); }, "xdg-open to note what it was given");
    return ran ? testing::slurp(opened) : ran.message();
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
    // The unset and the unreachable address both leave no file manager to ask, so `xdg-open` must
    // be given the folder instead.
    desktop.variables["DBUS_SESSION_BUS_ADDRESS"] = c.bus;
    // The space matters: the script notes only its first argument, so a path split there would
    // come out cut short.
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
    // Both functions must refuse every case with the same opening words.
    for (const auto& done : {show_in_folder(desktop.surroundings(), c.path),
                             open_with_default_app(desktop.surroundings(), c.path)}) {
      ASSERT_FALSE(done);
      // Only the start is compared. In the last case one function names the folder and the other
      // the file inside it, and both messages begin with the folder's path.
      EXPECT_EQ(done.error().substr(0, c.refusal.size()), c.refusal);
    }
  }
  EXPECT_FALSE(fs::exists(desktop.opened));
}


// A session bus of the test's own with a file manager on it that notes what it was asked to show.
class FakeFileManager {
 public:
  // Starts the daemon, connects to it, registers the object and claims the name. If the daemon
  // cannot be started or reached, `bus_` stays null and `running()` is false, which lets the test
  // skip.
  FakeFileManager() {
    gchar* argv[] = {const_cast<gchar*>("dbus-daemon"), const_cast<gchar*>("--session"), const_cast<gchar*>("--nofork"),
                     const_cast<gchar*>("--print-address=1"), nullptr};
    gint out = -1;
    GError* failure = nullptr;
    // The child is left unreaped by GLib so that the destructor can wait for it by its process id.
    if (!g_spawn_async_with_pipes(nullptr, argv, nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                                  nullptr, &daemon_, nullptr, &out, nullptr, &failure)) {
      g_error_free(failure);
      return;
    }
    std::string line;
    // The daemon prints its address as one line and keeps running, so reading to the end of the
    // pipe would block; the loop stops at the newline.
    for (char c; read(out, &c, 1) == 1 && c != '\n';) line += c;
    close(out);
    address_ = line;
    bus_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus_ == nullptr) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' direction='in'/><arg type='s' direction='in'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer self) {
          // The first argument of `ShowItems` is the list of URIs. `g_variant_get_strv` allocates
          // only the array, and its strings belong to `items`, so they are copied into `shown_`
          // before either is released.
          GVariant* items = g_variant_get_child_value(parameters, 0);
          gsize count = 0;
          const gchar** uris = g_variant_get_strv(items, &count);
          for (gsize i = 0; i < count; ++i) static_cast<FakeFileManager*>(self)->shown_.push_back(uris[i]);
          g_free(uris);
          g_variant_unref(items);
          // An empty reply, but a needed one: without it the caller would wait until its timeout.
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // The name is claimed after the object is registered, so whoever finds the name also finds the
    // object.
    GVariant* owned = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
  }
  // Also right after a constructor that stopped early, when there is no connection or no process
  // to end. Waiting after the signal keeps the daemon from staying behind as a zombie.
  ~FakeFileManager() {
    if (bus_) g_object_unref(bus_);
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
  }
  // The registered callback holds this object's address, and a copy would also stop the same
  // daemon twice.
  FakeFileManager(const FakeFileManager&) = delete;
  FakeFileManager& operator=(const FakeFileManager&) = delete;

  bool running() const { return bus_ != nullptr; }
  const std::string& address() const { return address_; }
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  GPid daemon_ = 0;
  std::string address_;
  GDBusConnection* bus_ = nullptr;
  std::vector<std::string> shown_;
};

TEST(DesktopOpen, AsksTheSessionBusFileManagerToShowTheFileSelected) {
  FakeFileManager manager;
  if (!manager.running()) GTEST_SKIP() << "no dbus-daemon to run a session bus";
  FakeDesktop desktop;
  desktop.variables["DBUS_SESSION_BUS_ADDRESS"] = manager.address();
  // No xdg-open to fall back on: whether one that was run went on to note anything would be a
  // matter of time, while showing the file without one can only be the file manager's doing.
  desktop.variables["PATH"] = "/nonexistent";
  const auto file = desktop.temp.write("out/talk edited.mp4", "x");
  // The file manager answers on this thread's loop while the call waits on another.
  std::optional<Result<Done>> done;
  // The loop polls this flag rather than `done`, which the other thread may still be writing.
  std::atomic<bool> answered = false;
  std::thread caller([&] {
    done.emplace(show_in_folder(desktop.surroundings(), file));
    answered = true;
  });
  // The call itself gives up on a file manager that does not answer, so the caller always ends.
  EXPECT_TRUE(testing::run_loop_until([&] { return answered.load(); }, "show_in_folder to return"));
  // After the join, `done` can be read without a lock.
  caller.join();
  ASSERT_TRUE(*done) << done->error();
  // The file manager is given URIs, not paths, so the space in the name is expected as `%20`.
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  EXPECT_EQ(manager.shown(), std::vector<std::string>{uri});
  g_free(uri);
}

}  // namespace
}  // namespace quillcut::desktop_open
