#pragma once

#include <gtk/gtk.h>

#include "app/window_lifecycle.h"
#include "commands/command.h"

namespace quillcut {

// The commands that act on the window, called by the page like any other: `quit_app` closes it
// once the page has settled unsaved work, `set_window_title` sets its title from `title`.
Catalogue window_commands(WindowLifecycle& lifecycle, GtkWindow* window);

}  // namespace quillcut
