#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "app/close_guard.h"
#include "app/page_restarts.h"

namespace quillcut {

// The main window's life with its page. A request to close the window asks the page first, by
// calling `window.quillcut.requestClose()`; the page settles unsaved work and then quits through
// `quit`. A web process that ends abnormally gets the interface loaded afresh from `start_address`.
// Must outlive the window's signals; `quit` closes on the loop's next turn, so a page call that asked
// for it is answered first.
class WindowLifecycle {
 public:
  WindowLifecycle(GtkWindow* window, WebKitWebView* view, std::string start_address);
  ~WindowLifecycle();
  WindowLifecycle(const WindowLifecycle&) = delete;
  WindowLifecycle& operator=(const WindowLifecycle&) = delete;

  void quit();

 private:
  struct PendingAsk {
    WindowLifecycle* lifecycle;
    unsigned ask;
  };

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_page_answer(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_page_timeout(gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);

  void act(CloseGuard::Action action);

  GtkWindow* window_;
  WebKitWebView* view_;
  std::string start_address_;
  CloseGuard guard_;
  PageRestarts restarts_;
  GCancellable* asking_ = g_cancellable_new();
  guint timeout_ = 0;
  unsigned timed_ask_ = 0;
  guint closing_ = 0;
};

}  // namespace quillcut
