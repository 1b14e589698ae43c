/*
 * Ties two page commands to the window and its lifecycle; the handlers keep a reference and a raw
 * pointer, so both objects must outlive the returned catalogue.
 */
#include "app/window_commands.h"

#include <string>

#include "commands/command_forms.h"

namespace quillcut {

Catalogue window_commands(WindowLifecycle& lifecycle, GtkWindow* window) {
  return {
      {"quit_app", InlineCommand{[&lifecycle](const Args&) -> Answer {
         lifecycle.quit();
         return Json(nullptr);
       }}},
      {"set_window_title", inline_command([window](const Args& args) -> Answer {
         gtk_window_set_title(window, take(args.text("title")).c_str());
         return Json(nullptr);
       })},
  };
}

}  // namespace quillcut
