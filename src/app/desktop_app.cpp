#include "app/desktop_app.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>

#include "app/document_scheme.h"
#include "app/file_drops.h"
#include "app/page_bridge.h"
#include "app/window_commands.h"
#include "app/window_lifecycle.h"
#include "commands/catalogue.h"
#include "commands/command_forms.h"
#include "storage/app_data.h"
#include "storage/documents.h"
#include "storage/recent_projects.h"
#include "base/identity.h"
#include "base/redacted_streams.h"
#include "commands/setup.h"
#include "paths/paths.h"

namespace quillcut {
namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 900;
constexpr int kMinWidth = 1024;
constexpr int kMinHeight = 700;

// Only the program's own documents may be shown; links elsewhere and new windows are refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves the decision to WebKit's default handling. A new-window request matches neither
  // test and falls through to the refusal below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && is_own_document(uri)) return FALSE;
  }
  // TRUE stops further handling, so the decision has to be settled here before returning.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The caller owns the returned context. Without a data directory the context falls back to
// WebKit's default storage locations instead of failing the start.
WebKitWebContext* make_context(const paths::Surroundings& surroundings) {
  WebKitWebContext* context = nullptr;
  // The interface's settings live in its persistent storage: keep it with the program's own data.
  if (auto data_dir = app_data_dir(surroundings)) {
    const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + kIdentifier + "/webview";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", (data_dir.value() / "webview").c_str(), "base-cache-directory", cache_dir.c_str(),
        nullptr);
    context = webkit_web_context_new_with_website_data_manager(data);
    // The context holds its own reference to the data manager, so the one from its creation is
    // given up here.
    g_object_unref(data);
  } else {
    context = webkit_web_context_new();
  }
  // Has to be set before the context starts its first web process, hence here and not after the
  // view exists.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  return context;
}

// Carries the view to the automation callbacks as their data pointer. The signal connections keep
// only its address, so it must outlive them.
struct AutomationTarget {
  WebKitWebView* view;
};

// A WebDriver session that asks for a view gets the one already in the window, not a new one.
WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<AutomationTarget*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  webkit_application_info_set_version(info, 0, 2, 2);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_automation_view), data);
}

WebKitWebView* make_view(WebKitWebContext* context, bool automation) {
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "website-policies", policies,
                                            "is-controlled-by-automation", automation, nullptr));
  g_object_unref(policies);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The page draws on the processor instead of through GL compositing. Where GL itself runs on the
  // processor (Mesa's software renderer: virtual machines, remote desktops, machines without a GPU
  // driver) composited drawing cost four times the processor time, and its compositor thread crashed
  // in the renderer during hour-long transcriptions; the page has no 3D or WebGL to lose.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  return view;
}

GtkWidget* make_window(const paths::Surroundings& surroundings) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  GdkGeometry minimum{};
  minimum.min_width = kMinWidth;
  minimum.min_height = kMinHeight;
  // The hint mask makes GTK read only the two minimum fields; the zeroed rest of the geometry has
  // no effect.
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  if (auto root = paths::project_root(surroundings)) {
    const auto icon = root.value() / "icons" / "128x128@2x.png";
    // The icon is optional: with no error pointer passed, a file that cannot be loaded leaves the
    // window without it and the start goes on.
    gtk_window_set_icon_from_file(GTK_WINDOW(window), icon.c_str(), nullptr);
  }
  return window;
}

std::string interface_address() { return std::string(kDocumentOrigin) + std::string(kStartDocument); }

// Destroying the window emits its "destroy" signal, which run_desktop_app connects to
// gtk_main_quit, so a page closing itself ends the program.
void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

// The interface's address; a file given at start rides along as "open", and the interface may
// read it as if it had been chosen in a dialog (a project is read as text).
std::string start_address(const std::string& open_file, FileScope& scope) {
  std::string address = interface_address();
  if (open_file.empty()) return address;
  std::error_code failed;
  const std::filesystem::path file = std::filesystem::absolute(open_file, failed);
  // A path that cannot be made absolute is dropped, and the interface starts as if no file had
  // been given.
  if (failed) return address;
  scope.allow_file(file);
  // With no reserved characters allowed, separators are escaped too: "/tmp/a b.mp4" becomes
  // "%2Ftmp%2Fa%20b.mp4". A "&" or "#" in a file name therefore cannot cut the query short.
  gchar* escaped = g_uri_escape_string(file.c_str(), nullptr, FALSE);
  address += "?open=";
  address += escaped;
  g_free(escaped);
  return address;
}

}  // namespace

int run_desktop_app(int argc, char** argv, const AppOptions& options) {
  // The web process builds new media pipelines for every file opened, and some of their blocks, such
  // as the demuxers' sample tables, grow with the media's length. glibc gives each of the pipelines'
  // threads an arena of its own, up to eight a core, and what is freed in one is seldom reused by the
  // next file's threads nor given back: the window's memory stepped up some 13 MB with every 30-minute
  // file opened. With two arenas the next pipelines reuse what the last ones freed, at no cost in
  // playback that a benchmark could see (a fixed threshold for mapping large blocks on their own did
  // as well for memory, but cost a bare video's playback 15 % more processor time). It is set before
  // any thread starts, for the processes this one starts (its own allocator has read its settings
  // already); a value the user set is kept.
  g_setenv("MALLOC_ARENA_MAX", "2", FALSE);
  // Before any thread or process starts: the web process, which prints the page's console lines,
  // inherits the redacted streams.
  redact_standard_streams();
  g_set_prgname(kIdentifier);
  g_set_application_name(kProductName);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "error while running the application: cannot open the display\n");
    return 1;
  }

  const DocumentSet documents = embedded_documents();
  if (!serve_document(documents, kStartDocument)) {
    std::fprintf(stderr, "the generated configuration failed during creation: the start document is missing\n");
    return 101;
  }

  const paths::Surroundings surroundings = paths::process_surroundings();
  std::vector<std::filesystem::path> scoped_folders;
  if (auto projects = paths::projects_directory(surroundings)) scoped_folders.push_back(projects.value());
  FileScope scope(std::move(scoped_folders));
  // The recent projects were chosen by the user in earlier runs; File > Open Recent reads them again.
  for (const std::string& recent : recent_projects::read(surroundings)) scope.allow_file(recent);

  // Without an address the page reaches no service; it says so, and get_backend_url says why.
  const auto service = paths::service_address(surroundings);
  const SchemeDocuments served{documents, content_policy(documents.inline_script_hashes, service ? service.value() : "")};
  WebKitWebContext* context = make_context(surroundings);
  register_document_scheme(context, &served);
  WebKitWebView* view = make_view(context, options.automation);
  GtkWidget* window = make_window(surroundings);

  WindowLifecycle lifecycle(GTK_WINDOW(window), view, interface_address());
  Catalogue catalogue = host_catalogue(surroundings);
  append(catalogue, window_commands(lifecycle, GTK_WINDOW(window)));
  const Dispatcher dispatcher(std::move(catalogue));

  PageBridge bridge{view, GTK_WINDOW(window), &dispatcher, &scope};
  install_page_bridge(webkit_web_view_get_user_content_manager(view), &bridge);
  accept_file_drops(view, &scope);

  AutomationTarget automation_target{view};
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &automation_target);
  }

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  run_setup(surroundings);
  webkit_web_view_load_uri(view, start_address(options.open_file, scope).c_str());
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}

}  // namespace quillcut
