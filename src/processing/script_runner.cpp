/*
 * Runs Python scripts as child processes and turns the outcome into a JSON value or a single error
 * text. run_backend_function locates the script, puts the function name first and hands over to
 * run_script, which finds the interpreter, waits for the child and checks its exit status before
 * parsing standard output. Because of that order, valid JSON from a script that failed is
 * discarded.
 */
#include "processing/script_runner.h"

#include <glib.h>

#include <utility>

#include "base/json_text.h"
#include "base/log.h"
#include "base/text_file.h"

namespace quillcut {
namespace {

// A path that is not valid UTF-8 becomes the empty text, which then fails to start.
std::string path_text(const std::filesystem::path& path) {
  const std::string& text = path.native();
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ? text : std::string();
}

// The result is a view into the caller's text, which must outlive it; blank text gives an empty
// view.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The last line a failing script wrote: its own sentence, or the exception line that ends a traceback.
std::string_view last_line(std::string_view text) {
  // Trimming first removes the final newline, which would otherwise leave an empty last line:
  // "a\nb\n" gives "b".
  text = trimmed(text);
  const auto end = text.rfind('\n');
  return end == std::string_view::npos ? text : trimmed(text.substr(end + 1));
}

std::string failure_text(const ChildExit& exit, FailureReport report) {
  if (report == FailureReport::StandardError) {
    const std::string err = utf8_lossy(exit.err);
    const std::string_view sentence = last_line(err);
    // Logs only when the sentence leaves something out; a one-line error is already whole in the
    // returned text.
    if (trimmed(err) != sentence) log_record(LogLevel::Error, "Python script failed: " + err);
    return "Python script failed: " + std::string(sentence.empty() ? exit_status_text(exit.wait_status) : sentence);
  }
  return "Python script failed: " + exit_status_text(exit.wait_status) + "\nStdout: " + utf8_lossy(exit.out) +
         "\nStderr: " + utf8_lossy(exit.err);
}

}  // namespace

Result<Json> run_script(const paths::Surroundings& from, const std::filesystem::path& script,
                        const std::vector<std::string>& arguments, FailureReport report, const Environment& secrets) {
  auto interpreter = paths::python_exe(from);
  if (!interpreter) return std::move(interpreter).take_error();

  std::vector<std::string> argv{path_text(interpreter.value()), path_text(script)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto exit = run_child(argv, secrets);
  if (!exit) return error("Failed to run Python script: " + exit.error());
  if (!exited_successfully(exit->wait_status)) return error(failure_text(exit.value(), report));

  // The decoded text is a temporary and trimmed only views it, so the parse has to happen within
  // this same statement.
  auto parsed = parse_json(trimmed(utf8_lossy(exit->out)));
  if (!parsed) return error("Failed to parse JSON: " + parsed.error());
  return parsed;
}

Result<Json> run_backend_function(const paths::Surroundings& from, const std::string& script_file,
                                  const std::string& function, std::vector<std::string> arguments,
                                  const Environment& secrets) {
  auto script = paths::backend_script(from, script_file);
  if (!script) return std::move(script).take_error();
  arguments.insert(arguments.begin(), function);
  return run_script(from, script.value(), arguments, FailureReport::StandardError, secrets);
}

}  // namespace quillcut
