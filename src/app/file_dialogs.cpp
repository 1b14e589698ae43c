/*
 * Shows one native GTK chooser for each call and passes its result to a callback. The dialog is
 * built, filtered, given its starting place and shown, and the call then returns while it is still
 * open. The response handler runs later from the event loop, where it releases both the dialog and
 * the callback's heap copy.
 */
#include "app/file_dialogs.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <utility>

namespace quillcut {
namespace {

// "mp4" becomes "*.[mM][pP]4", so camera files named "CLIP.MP4" are offered too.
std::string case_insensitive_pattern(const std::string& extension) {
  // The bare star also matches names without a dot, which "*.*" would miss.
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (const char c : extension) {
    // std::isalpha is undefined for negative values, which a plain char can hold for bytes above
    // 127.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const std::vector<DialogFilter>& filters) {
  for (const DialogFilter& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, case_insensitive_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

// Open and folder dialogs take the default path as their folder. A save dialog splits it:
// "/home/a/clip.mp4" starts in "/home/a" with the name "clip.mp4" filled in, unless the path is an
// existing folder, which is then opened with no name proposed.
void propose(GtkFileChooser* chooser, const FileDialogRequest& request) {
  if (!request.default_path || request.default_path->empty()) {
    // Without a folder to start in, the chooser shows recent files, where no folder can be chosen.
    if (request.kind == FileDialogRequest::Kind::Folder) gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
    return;
  }
  const std::filesystem::path proposed(*request.default_path);
  // With an error code the check does not throw; a path that cannot be examined counts as no
  // folder.
  std::error_code ignored;
  if (request.kind != FileDialogRequest::Kind::Save || std::filesystem::is_directory(proposed, ignored)) {
    gtk_file_chooser_set_current_folder(chooser, proposed.c_str());
    return;
  }
  if (proposed.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, proposed.parent_path().c_str());
  gtk_file_chooser_set_current_name(chooser, proposed.filename().c_str());
}

using Done = std::function<void(std::optional<std::string>)>;

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back the callback allocated in show_file_dialog, so it is freed on cancel as well as on
  // accept.
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = filename;
      g_free(filename);
    }
  }
  // Drops the reference that show_file_dialog left with the open dialog. The path has already been
  // copied into `chosen`, so the callback needs nothing from the dialog.
  g_object_unref(dialog);
  (*done)(std::move(chosen));
}

}  // namespace

void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::optional<std::string>)> done) {
  using Kind = FileDialogRequest::Kind;
  const char* title = request.kind == Kind::Open ? "Open File" : request.kind == Kind::Save ? "Save File" : "Choose Folder";
  const GtkFileChooserAction action = request.kind == Kind::Open   ? GTK_FILE_CHOOSER_ACTION_OPEN
                                      : request.kind == Kind::Save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                                                   : GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  // This has an effect only in save dialogs.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  add_filters(chooser, request.filters);
  propose(chooser, request);
  // The callback must outlive this call, so a heap copy travels with the signal until on_response
  // deletes it.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Done(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace quillcut
