#pragma once

#include <webkit2/webkit2.h>

#include "commands/file_scope.h"

namespace quillcut {

// Files dropped onto the view from outside (a file manager) are taken by the host: the page
// cannot learn a dropped file's path, and WebKit would otherwise try to show the file. The
// paths are allowed to the page and handed to it as the window event "host-file-drop" with
// `detail.paths`. Drags inside the page are left to WebKit. `scope` must outlive the view.
void accept_file_drops(WebKitWebView* view, FileScope* scope);

}  // namespace quillcut
