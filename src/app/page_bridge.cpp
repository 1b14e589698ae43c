/*
 * Carries calls from the page to the host over two script message handlers: "command" goes to the
 * dispatcher, "shell" to file dialogs and text files. Each message is first wrapped in a shared
 * reply and checked against the address the view shows, then turned from a script value into JSON
 * where needed. The reply travels with whatever finishes the work, so a dialog can answer long
 * after the message handler has returned. File access in shell calls rests on the shared file
 * scope: a path chosen in a dialog is added to it, and later reads and writes are checked against
 * it.
 */
#include "app/page_bridge.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/file_dialogs.h"
#include "base/json_text.h"
#include "base/text_file.h"
#include "commands/page_policy.h"
#include "storage/documents.h"

namespace quillcut {
namespace {

// Holds one page call open until it is answered, exactly once.
class PageReply {
 public:
  // Both objects are only borrowed from WebKit during the signal, so references are taken to keep
  // them usable for a later answer.
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PageReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PageReply(const PageReply&) = delete;
  PageReply& operator=(const PageReply&) = delete;

  // An error rejects the page's promise with its text, and a value resolves it. The class does not
  // count answers, so every path through a handler has to call this once and then stop.
  void answer(const Answer& answer) const {
    if (!answer) {
      webkit_script_message_reply_return_error_message(reply_, answer.error().c_str());
      return;
    }
    // Bytes that are not valid UTF-8, as a file name may contain, become replacement characters;
    // the default error handler would throw instead.
    const std::string text = answer->dump(-1, ' ', false, Json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_from_json(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// The reply is shared because the callbacks that capture it are stored in copyable function
// objects, while PageReply itself cannot be copied. The last holder to go releases it.
std::shared_ptr<PageReply> hold(JSCValue* message, WebKitScriptMessageReply* reply) {
  return std::make_shared<PageReply>(reply, jsc_value_get_context(message));
}

// The page's value as JSON: nothing when it has none, an error when it cannot be read or nests too deep.
Result<std::optional<Json>> to_json(JSCValue* value) {
  // Null comes from property() when the message is no object, undefined from an object without
  // that member. Both mean "no value", which is not an error.
  if (value == nullptr || jsc_value_is_undefined(value)) return std::optional<Json>{};
  gchar* text = jsc_value_to_json(value, 0);
  // Null here means the conversion threw, as it does for an object that contains itself.
  if (text == nullptr) return error("the value cannot be written as JSON");
  auto parsed = parse_json(text);
  g_free(text);
  if (!parsed) return std::move(parsed).take_error();
  return std::optional<Json>(std::move(parsed).value());
}

// The caller owns the returned reference and must release it; null when `object` is not an object.
JSCValue* property(JSCValue* object, const char* name) {
  return jsc_value_is_object(object) ? jsc_value_object_get_property(object, name) : nullptr;
}

// Host calls are answered only while the view shows the program's own documents.
bool from_own_document(const PageBridge& bridge) {
  // The address is read anew for each call, since the view may have moved to another document
  // since the last one.
  const gchar* uri = webkit_web_view_get_uri(bridge.view);
  return uri != nullptr && is_own_document(uri);
}

constexpr const char* kForeignPage = "Host calls are answered only for Quillcut's own documents";

// The page policy for the command's row; a command without one is left to the dispatcher to refuse.
Result<Done> check_page_command(const PageBridge& bridge, const std::string& name, const Json& args) {
  const Command* command = bridge.dispatcher->find(name);
  if (command == nullptr) return Done{};
  return check_page_call(*bridge.scope, *command, args);
}

// The branches run in order and the first that applies gives or arranges the answer. JSON args are
// converted, then checked by check_page_command, and only then dispatched; `args` declared in one
// condition stays visible in the branches after it. A call without args, such as {name: "x"}, is
// checked and dispatched with an empty object.
void run_command(const PageBridge& bridge, JSCValue* message, const std::shared_ptr<PageReply>& pending) {
  JSCValue* name_value = property(message, "name");
  JSCValue* args_value = property(message, "args");
  std::optional<std::string> name;
  if (name_value != nullptr && jsc_value_is_string(name_value)) {
    gchar* text = jsc_value_to_string(name_value);
    name = text;
    g_free(text);
  }
  // Captures the shared reply by value, so the page call stays open for as long as the dispatcher
  // keeps this callback.
  const auto reply = [pending](Answer answer) { pending->answer(answer); };
  if (!name) {
    pending->answer(error("A command call needs a command name"));
  } else if (args_value != nullptr && (jsc_value_is_array_buffer(args_value) || jsc_value_is_typed_array(args_value))) {
    bridge.dispatcher->dispatch(Args::bytes_payload(*name), reply);
  } else if (auto args = to_json(args_value); !args) {
    pending->answer(error("invalid args for command `" + *name + "`: " + args.error()));
  } else if (auto allowed = check_page_command(bridge, *name, args->value_or(Json::object())); !allowed) {
    pending->answer(std::move(allowed).take_error());
  } else {
    bridge.dispatcher->dispatch(Args(*name, args->value_or(Json::object())), reply);
  }
  // property() handed over these references, so they are released here whichever branch ran.
  if (name_value) g_object_unref(name_value);
  if (args_value) g_object_unref(args_value);
}

// Malformed filters refuse the whole request, while a default path that is not text is simply
// ignored: a `defaultPath` of 42 gives a dialog without a proposal.
Result<FileDialogRequest> dialog_request(const Json& message, FileDialogRequest::Kind kind) {
  FileDialogRequest request{kind, {}, std::nullopt};
  const auto filters = message.find("filters");
  if (filters != message.end()) {
    if (!filters->is_array()) return error("Invalid dialog filters: expected a list");
    for (const Json& filter : *filters) {
      // Looking up a member in a JSON value that is not an object yields end(), so a filter such
      // as 5 gets through both lookups and is refused below. The order of the tests there matters:
      // each iterator is compared with end() before it is dereferenced.
      const auto name = filter.find("name");
      const auto extensions = filter.find("extensions");
      if (!filter.is_object() || name == filter.end() || !name->is_string() || extensions == filter.end() ||
          !extensions->is_array()) {
        return error("Invalid dialog filters: each needs a name and a list of extensions");
      }
      DialogFilter parsed{name->get<std::string>(), {}};
      for (const Json& extension : *extensions) {
        if (!extension.is_string()) return error("Invalid dialog filters: extensions are texts");
        parsed.extensions.push_back(extension.get<std::string>());
      }
      request.filters.push_back(std::move(parsed));
    }
  }
  if (const auto path = message.find("defaultPath"); path != message.end() && path->is_string()) {
    request.default_path = path->get<std::string>();
  }
  return request;
}

// A missing member and one of another type give the same error; empty text is accepted.
Result<std::string> text_member(const Json& message, const char* key) {
  const auto found = message.find(key);
  if (found == message.end() || !found->is_string()) return error(std::string("Missing text member ") + key);
  return found->get<std::string>();
}

// Gives the message's path only if the scope already allows it. An error from text_member passes
// through unchanged, because the scope is asked only when there is a path.
Result<std::string> scoped_path(const PageBridge& bridge, const Json& message) {
  auto path = text_member(message, "path");
  if (path && !bridge.scope->allows(path.value())) {
    return error("Access denied: " + path.value() + " was not chosen in a file dialog");
  }
  return path;
}

// Dialog operations return with the reply still open and answer from the dialog's callback; the
// text file operations finish their work and answer before returning.
void run_shell_op(const PageBridge& bridge, const Json& message, const std::shared_ptr<PageReply>& pending) {
  const std::string op = message.value("op", "");
  if (op == "open_dialog" || op == "save_dialog" || op == "folder_dialog") {
    using Kind = FileDialogRequest::Kind;
    auto request = dialog_request(message, op == "open_dialog" ? Kind::Open : op == "save_dialog" ? Kind::Save : Kind::Folder);
    if (!request) return pending->answer(std::move(request).take_error());
    // The callback runs after this function has returned, so it copies the scope pointer and the
    // shared reply instead of referring to locals. The scope must outlive an open dialog.
    FileScope* scope = bridge.scope;
    show_file_dialog(bridge.window, request.value(), [pending, scope](std::optional<std::string> chosen) {
      // Cancelling is a normal outcome: the page gets null, not an error.
      if (!chosen) return pending->answer(Json(nullptr));
      // Allowed before the answer is sent, because the page may use the path as soon as it hears
      // of it. A file picked in a save dialog thus passes scoped_path in the write_text_file call
      // that follows.
      scope->allow_file(*chosen);
      pending->answer(Json(*chosen));
    });
  } else if (op == "read_text_file") {
    auto path = scoped_path(bridge, message);
    if (!path) return pending->answer(std::move(path).take_error());
    auto text = read_text_file(path.value());
    pending->answer(text ? Answer(Json(std::move(text).value())) : Answer(std::move(text).take_error()));
  } else if (op == "write_text_file") {
    auto path = scoped_path(bridge, message);
    auto contents = text_member(message, "contents");
    // Both members are checked before anything is written; when both are wrong, the page hears
    // about the path.
    if (!path) return pending->answer(std::move(path).take_error());
    if (!contents) return pending->answer(std::move(contents).take_error());
    auto written = write_file_atomically(path.value(), contents.value());
    pending->answer(written ? Answer(Json(nullptr))
                            : Answer(error("Failed to write " + path.value() + ": " + written.error())));
  } else {
    pending->answer(error("Unknown shell operation " + op));
  }
}

void run_shell(const PageBridge& bridge, JSCValue* message, const std::shared_ptr<PageReply>& pending) {
  const auto parsed = to_json(message);
  if (!parsed) return pending->answer(error("Invalid shell call: " + parsed.error()));
  // run_shell_op relies on this check: Json::value throws when called on anything but an object.
  if (!parsed->has_value() || !(*parsed)->is_object()) return pending->answer(error("A shell call needs an object"));
  run_shell_op(bridge, **parsed, pending);
}

using Handler = void (*)(const PageBridge&, JSCValue*, const std::shared_ptr<PageReply>&);

// Every page call is held for exactly one answer, and refused unless it comes from the program's own page.
template <Handler handle>
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  // `data` is the pointer given to install_page_bridge, used without a copy, so the bridge must
  // stay alive while messages can arrive.
  const auto& bridge = *static_cast<PageBridge*>(data);
  auto pending = hold(message, reply);
  if (from_own_document(bridge)) {
    handle(bridge, message, pending);
  } else {
    pending->answer(error(kForeignPage));
  }
  // TRUE tells WebKit that the reply is taken care of, even if the answer comes later.
  return TRUE;
}

}  // namespace

// The page posts to these handlers by name, and the same name must appear as the detail after "::"
// in the signal, or the handler would not be called. Each instance of on_message is a plain
// function with its handler built in, which leaves the signal's data pointer free for the bridge.
void install_page_bridge(WebKitUserContentManager* manager, PageBridge* bridge) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "command", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "shell", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::command", G_CALLBACK(on_message<run_command>), bridge);
  g_signal_connect(manager, "script-message-with-reply-received::shell", G_CALLBACK(on_message<run_shell>), bridge);
}

}  // namespace quillcut
