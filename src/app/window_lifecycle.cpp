/*
 * Feeds window, page and timer events to the close guard and carries out the action it returns.
 * Close requests, page answers, timeouts and quits all pass through act(), which either asks the
 * page by script and starts a timer, or schedules the window's destruction. The callbacks hold a
 * raw pointer to the lifecycle, so the stored source ids and the cancellable are what stop late
 * ones from reaching it.
 */
#include "app/window_lifecycle.h"

#include <memory>
#include <string>
#include <utility>

#include "base/log.h"

namespace quillcut {
namespace {

// True when the page took the request over, false when it has no handler for it.
constexpr const char* kAskPage =
    "(() => {"
    "  const requestClose = window.quillcut && window.quillcut.requestClose;"
    "  if (typeof requestClose !== 'function') return false;"
    "  requestClose();"
    "  return true;"
    "})()";

// Zero means no source is pending. Resetting the id keeps a later call from removing a source that
// is already gone.
void drop(guint& source) {
  if (source != 0) g_source_remove(source);
  source = 0;
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  return reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed";
}

}  // namespace

WindowLifecycle::WindowLifecycle(GtkWindow* window, WebKitWebView* view, std::string start_address)
    : window_(window), view_(view), start_address_(std::move(start_address)) {
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
}

WindowLifecycle::~WindowLifecycle() {
  // An ask still under way then finishes as cancelled, and on_page_answer returns without touching
  // this object.
  g_cancellable_cancel(asking_);
  g_object_unref(asking_);
  drop(timeout_);
  drop(closing_);
}

void WindowLifecycle::quit() { act(guard_.quit()); }

gboolean WindowLifecycle::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto& lifecycle = *static_cast<WindowLifecycle*>(self);
  lifecycle.act(lifecycle.guard_.request());
  // TRUE stops GTK's default handling, which would destroy the window before the page has
  // answered.
  return TRUE;
}

// However the window went (automation closes it directly), nothing is asked or closed after it.
void WindowLifecycle::on_destroy(GtkWidget*, gpointer self) {
  auto& lifecycle = *static_cast<WindowLifecycle*>(self);
  // The returned action is ignored because the window is already going; the call just moves the
  // guard to its closing state.
  lifecycle.guard_.quit();
  drop(lifecycle.timeout_);
  drop(lifecycle.closing_);
}

void WindowLifecycle::on_page_answer(GObject* view, GAsyncResult* result, gpointer data) {
  // Takes ownership first, so the request is freed on the cancelled path too.
  const std::unique_ptr<PendingAsk> pending(static_cast<PendingAsk*>(data));
  GError* failure = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &failure);
  const bool cancelled = failure != nullptr && g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  // A script error or a result that is not a boolean counts like a plain false: the page cannot
  // answer.
  const bool takes_over = value != nullptr && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  if (failure != nullptr) g_error_free(failure);
  // Cancelled only when the lifecycle is gone.
  if (cancelled) return;
  auto& lifecycle = *pending->lifecycle;
  lifecycle.act(lifecycle.guard_.answered(
      pending->ask, takes_over ? CloseGuard::PageAnswer::TakesOver : CloseGuard::PageAnswer::CannotAnswer));
}

gboolean WindowLifecycle::on_page_timeout(gpointer self) {
  auto& lifecycle = *static_cast<WindowLifecycle*>(self);
  // Cleared before act(), which may drop the timer; the source that is running now ends through
  // its return value.
  lifecycle.timeout_ = 0;
  lifecycle.act(lifecycle.guard_.timed_out(lifecycle.timed_ask_));
  return G_SOURCE_REMOVE;
}

void WindowLifecycle::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                                gpointer self) {
  auto& lifecycle = *static_cast<WindowLifecycle*>(self);
  // A process ended through the API is no crash, and a window that is closing needs no page.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || lifecycle.guard_.closing()) return;
  if (!lifecycle.restarts_.allow(PageRestarts::Clock::now())) {
    log_record(LogLevel::Error, std::string("The interface's web process ") + termination_text(reason) +
                                    " again soon after loading; it is not loaded again");
    return;
  }
  log_record(LogLevel::Error,
             std::string("The interface's web process ") + termination_text(reason) + "; loading the interface again");
  webkit_web_view_load_uri(lifecycle.view_, lifecycle.start_address_.c_str());
}

void WindowLifecycle::act(CloseGuard::Action action) {
  if (action == CloseGuard::Action::AskPage) {
    drop(timeout_);
    // One timer serves the newest ask, so its number is kept here. Answers can overlap, so each
    // carries its own number in PendingAsk.
    timed_ask_ = guard_.ask();
    timeout_ = g_timeout_add(CloseGuard::kPageWaitMs, on_page_timeout, this);
    webkit_web_view_evaluate_javascript(view_, kAskPage, -1, nullptr, nullptr, asking_, on_page_answer,
                                        new PendingAsk{this, guard_.ask()});
  } else if (action == CloseGuard::Action::Close && closing_ == 0) {
    drop(timeout_);
    closing_ = g_idle_add(
        [](gpointer self) -> gboolean {
          auto& lifecycle = *static_cast<WindowLifecycle*>(self);
          // Cleared before the destroy, because on_destroy drops `closing_` and would otherwise
          // remove the source that is running.
          lifecycle.closing_ = 0;
          gtk_widget_destroy(GTK_WIDGET(lifecycle.window_));
          return G_SOURCE_REMOVE;
        },
        this);
  }
}

}  // namespace quillcut
