#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillcut {

struct DialogFilter {
  std::string name;
  // Without the dot; "*" matches every file.
  std::vector<std::string> extensions;
};

struct FileDialogRequest {
  enum class Kind { Open, Save, Folder } kind;
  std::vector<DialogFilter> filters;
  // Starting folder of an open dialog, proposed file of a save dialog.
  std::optional<std::string> default_path;
  // An open dialog that lets several files be chosen at once (the tracks of one recording).
  bool multiple = false;
};

// Shows a native file dialog; `done` gets the chosen paths (one unless several were allowed), none when cancelled.
void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::vector<std::string>)> done);

}  // namespace quillcut
