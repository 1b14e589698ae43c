/*
 * Runs one command from start to exit status: setup, argument parsing, then dispatch. Inline and
 * asynchronous commands end in the same reply, which prints the answer and stores the status.
 */
#include "commands/command_line.h"

#include <glib.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "base/json_text.h"
#include "commands/catalogue.h"
#include "commands/dispatcher.h"
#include "commands/setup.h"

namespace quillcut {
namespace {

Result<Json> parse_arguments(const std::string& json_args) {
  auto parsed = parse_json(json_args);
  if (!parsed) return error("Failed to parse JSON: " + parsed.error());
  // Args would treat an array such as [1] as having no keys, so it is refused here.
  if (!parsed->is_object()) return error("Failed to parse JSON: the arguments must be a JSON object");
  return parsed;
}

int print(const Answer& answer) {
  if (!answer) {
    std::fprintf(stderr, "%s\n", answer.error().c_str());
    return 1;
  }
  // Invalid UTF-8 in the answer is replaced; the default handler would throw.
  std::printf("%s\n", answer->dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
  return 0;
}

}  // namespace

int run_command_line(const std::string& command, const std::string& json_args) {
  run_setup(paths::process_surroundings());
  auto args = parse_arguments(json_args);
  if (!args) return print(std::move(args).take_error());

  const Dispatcher dispatcher(host_catalogue(paths::process_surroundings()));
  std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE), g_main_loop_unref);
  std::optional<int> status;
  dispatcher.dispatch(Args(command, std::move(args).value()), [&](Answer answer) {
    status = print(answer);
    // An inline command replies before dispatch returns, when this quit has no effect; the stored
    // status then keeps the loop from starting and never ending.
    g_main_loop_quit(loop.get());
  });
  // Asynchronous commands answer from the main loop once their worker is done.
  if (!status) g_main_loop_run(loop.get());
  return *status;
}

}  // namespace quillcut
