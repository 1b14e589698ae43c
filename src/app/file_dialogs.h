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
};

// Shows a native file dialog for one file (or one folder); `done` gets the chosen path, or nothing when cancelled.
void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::optional<std::string>)> done);

}  // namespace quillcut
