#pragma once

#include <string>

namespace quillcut {

struct AppOptions {
  // Lets a WebDriver session drive the window; off unless asked for.
  bool automation = false;
  // A media or project file to open at start, as the desktop passes it; empty for none.
  std::string open_file;
};

// Opens the main window with the interface and runs the event loop until it closes.
// Returns the process's exit status.
int run_desktop_app(int argc, char** argv, const AppOptions& options);

}  // namespace quillcut
