#include "commands/main_thread.h"

#include <glib.h>

#include <utility>

namespace quillcut {

void run_on_main_thread(std::function<void()> work) {
  using Work = std::function<void()>;
  // Always queued, never run in place: invoking on the default context would run `work` on the
  // calling worker whenever no loop holds the context at that moment (before the loop starts, between
  // a caller's dispatch and its loop, after the window has closed).
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Work(std::move(work)), [](gpointer data) { delete static_cast<Work*>(data); });
}

}  // namespace quillcut
