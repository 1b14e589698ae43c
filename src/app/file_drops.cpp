#include "app/file_drops.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/json.h"
#include "storage/documents.h"

namespace quillcut {
namespace {

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

// The drop whose file list has been asked for. Its context is held so that a later drag cannot
// reuse the address and be taken for it.
class PendingDrop {
 public:
  explicit PendingDrop(FileScope* scope) : scope_(scope) {}
  PendingDrop(const PendingDrop&) = delete;
  PendingDrop& operator=(const PendingDrop&) = delete;
  ~PendingDrop() { forget(); }

  FileScope* scope() const { return scope_; }

  void await(GdkDragContext* context) {
    forget();
    context_ = GDK_DRAG_CONTEXT(g_object_ref(context));
  }

  // Whether `context` is the awaited drop; it is awaited no longer.
  bool take(GdkDragContext* context) {
    const bool awaited = context_ != nullptr && context == context_;
    if (awaited) forget();
    return awaited;
  }

 private:
  void forget() {
    if (context_ != nullptr) g_object_unref(context_);
    context_ = nullptr;
  }

  FileScope* scope_;
  GdkDragContext* context_ = nullptr;
};

// Local regular files only: remote addresses, folders and names the page could not carry as
// text are left out.
std::vector<std::string> local_files(GtkSelectionData* data) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris == nullptr) return paths;
  for (gchar** uri = uris; *uri != nullptr; ++uri) {
    gchar* filename = g_filename_from_uri(*uri, nullptr, nullptr);
    if (filename == nullptr) continue;
    std::error_code ignored;
    if (g_utf8_validate(filename, -1, nullptr) && std::filesystem::is_regular_file(filename, ignored)) {
      paths.emplace_back(filename);
    }
    g_free(filename);
  }
  g_strfreev(uris);
  return paths;
}

void hand_to_page(WebKitWebView* view, FileScope& scope, const std::vector<std::string>& paths) {
  const gchar* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr || !is_own_document(uri)) return;
  for (const std::string& path : paths) scope.allow_file(path);
  const std::string detail = Json{{"paths", paths}}.dump();
  const std::string script = "window.dispatchEvent(new CustomEvent('host-file-drop', {detail: " + detail + "}));";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool is_file_drag(GtkWidget* widget, GdkDragContext* context) {
  return gtk_drag_get_source_widget(context) != widget &&
         g_list_find(gdk_drag_context_list_targets(context), uri_list()) != nullptr;
}

// A file drag is answered here, never by the page: what the page would answer depends on what it
// shows at that moment, and it could do nothing with the files anyway.
gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!is_file_drag(widget, context)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

// The file list is asked for only now: the source answers while its drag is still on.
gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  if (!is_file_drag(widget, context)) return FALSE;
  static_cast<PendingDrop*>(data)->await(context);
  gtk_drag_get_data(widget, context, uri_list(), time);
  return TRUE;
}

void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                      guint time, gpointer data) {
  auto& pending = *static_cast<PendingDrop*>(data);
  if (gtk_selection_data_get_target(selection) != uri_list() || !pending.take(context)) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const std::vector<std::string> paths = local_files(selection);
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  if (!paths.empty()) hand_to_page(WEBKIT_WEB_VIEW(widget), *pending.scope(), paths);
}

}  // namespace

void accept_file_drops(WebKitWebView* view, FileScope* scope) {
  auto* pending = new PendingDrop(scope);
  g_object_set_data_full(G_OBJECT(view), "quillcut-file-drops", pending,
                         [](gpointer data) { delete static_cast<PendingDrop*>(data); });
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), pending);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), pending);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), pending);
}

}  // namespace quillcut
