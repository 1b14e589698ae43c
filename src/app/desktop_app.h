#pragma once

namespace quillcut {

struct AppOptions {
  // Lets a WebDriver session drive the window; off unless asked for.
  bool automation = false;
};

// Opens the main window with the interface and runs the event loop until it closes.
// Returns the process's exit status.
int run_desktop_app(int argc, char** argv, const AppOptions& options);

}  // namespace quillcut
