#include "commands/desktop_open.h"

#include <gio/gio.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "commands/command_forms.h"

namespace quillcut::desktop_open {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> on_search_path(const paths::Surroundings& from, const char* program) {
  const auto search = from.variable("PATH");
  if (!search) return std::nullopt;
  std::stringstream folders(*search);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// xdg-open hands the path to whatever the desktop has chosen for it; it is started and left to run.
Result<Done> xdg_open(const paths::Surroundings& from, const fs::path& target) {
  const auto program = on_search_path(from, "xdg-open");
  if (!program) return error("Cannot open " + target.string() + ": xdg-open is not installed");
  const std::string program_text = program->string();
  const std::string target_text = target.string();
  gchar* argv[] = {const_cast<gchar*>(program_text.c_str()), const_cast<gchar*>(target_text.c_str()), nullptr};
  GError* failure = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD the child is detached, so no zombie is left behind.
  if (!g_spawn_async(nullptr, argv, nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                     nullptr, nullptr, &failure)) {
    std::string reason = failure->message;
    g_error_free(failure);
    return error("Failed to run xdg-open: " + reason);
  }
  return Done{};
}

// Asks the session bus's file manager to show the file; false when there is no bus or no file manager.
bool file_manager_shows(const paths::Surroundings& from, const fs::path& file) {
  // Only a bus the session names: connecting to none must not start one.
  const auto address = from.variable("DBUS_SESSION_BUS_ADDRESS");
  if (!address || address->empty()) return false;
  GError* failure = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &failure);
  if (bus == nullptr) {
    g_error_free(failure);
    return false;
  }
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&items, "s", uri);
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &failure);
  g_free(uri);
  g_object_unref(bus);
  if (reply == nullptr) {
    g_error_free(failure);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

Result<fs::path> existing_file(const fs::path& file) {
  std::error_code failed;
  if (!file.is_absolute()) return error("The path must be absolute: " + file.string());
  if (!fs::is_regular_file(file, failed)) return error("No such file: " + file.string());
  return file;
}

}  // namespace

Result<Done> show_in_folder(const paths::Surroundings& from, const fs::path& file) {
  auto found = existing_file(file);
  if (!found) return std::move(found).take_error();
  if (file_manager_shows(from, file)) return Done{};
  return xdg_open(from, file.parent_path());
}

Result<Done> open_with_default_app(const paths::Surroundings& from, const fs::path& file) {
  auto found = existing_file(file);
  if (!found) return std::move(found).take_error();
  return xdg_open(from, file);
}

Catalogue desktop_commands(const paths::Surroundings& from) {
  return {
      // A file manager may take a while to answer on the bus: off the main thread.
      {"show_in_folder", async_command([from](const Args& args) -> Work {
         const fs::path file = take(args.text("path"));
         return [from, file] { return answer(show_in_folder(from, file)); };
       }),
       Reach::writes_file("path")},
      {"open_with_default_app", async_command([from](const Args& args) -> Work {
         const fs::path file = take(args.text("path"));
         return [from, file] { return answer(open_with_default_app(from, file)); };
       }),
       Reach::writes_file("path")},
  };
}

}  // namespace quillcut::desktop_open
