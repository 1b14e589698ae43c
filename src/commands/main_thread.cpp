#include "commands/main_thread.h"

#include <glib.h>

#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace quillcut {
namespace {

using Work = std::function<void()>;

// GLib passes the work between threads under its own locks, which ThreadSanitizer does not see;
// these tell it that the worker's writes come before the main thread's reads.
void handing_over([[maybe_unused]] Work* work) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(work);
#endif
}

void taking_over([[maybe_unused]] Work* work) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(work);
#endif
}

}  // namespace

void run_on_main_thread(Work work) {
  auto* handed = new Work(std::move(work));
  handing_over(handed);
  // Always queued, never run in place: invoking on the default context would run `work` on the
  // calling worker whenever no loop holds the context at that moment (before the loop starts, between
  // a caller's dispatch and its loop, after the window has closed).
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* taken = static_cast<Work*>(data);
        taking_over(taken);
        (*taken)();
        return G_SOURCE_REMOVE;
      },
      handed, [](gpointer data) { delete static_cast<Work*>(data); });
}

}  // namespace quillcut
