#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "commands/dispatcher.h"
#include "commands/file_scope.h"

namespace quillcut {

// What the page's two message handlers answer with: "command" runs the catalogue,
// "shell" the native file dialogs and text-file access.
struct PageBridge {
  WebKitWebView* view;
  GtkWindow* window;
  const Dispatcher* dispatcher;
  FileScope* scope;
};

// Registers both handlers; `bridge` must outlive the content manager.
void install_page_bridge(WebKitUserContentManager* manager, PageBridge* bridge);

}  // namespace quillcut
