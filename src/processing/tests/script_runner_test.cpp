/*
 * Exercises the protocol between the host and its Python scripts with real child processes. The
 * script tests set up a fake project, go through run_backend_function and read_output by way of
 * one helper, and compare a single string: JSON text on success, "error: " plus the reason on
 * failure. Both kinds of outcome therefore fit in the same table. The final test starts no process
 * and feeds hand-built wait statuses to the functions that interpret them.
 */
#include "processing/script_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "base/json_fields.h"
#include "base/tests/waiting.h"
#include "paths/tests/fake_project.h"
#include "processing/child_process.h"

namespace quillcut {
namespace {

using testing::FakeProject;

// "audio_cleaner.py"'s clean_audio run as the command runs it: the path it wrote as JSON, or "error: " and the text.
std::string clean_audio(const FakeProject& project, const std::string& input, const std::string& output) {
  // Removing the record of an earlier call means that an argv.json found afterwards can only come
  // from this run; remove accepts a file that is not there.
  std::filesystem::remove(project.root() / "argv.json");
  const auto written = read_output(
      run_backend_function(project.surroundings(), "audio_cleaner.py", "clean_audio", {input, output}),
      [](const Json& record) { return field(record, "output_path", as_text); });
  return written ? Json(written.value()).dump() : "error: " + written.error();
}

// `clean_audio` stands for every script-backed command: the protocol is shared.
TEST(ScriptRunner, ReadsTheOutputOfTheScript) {
  // Each body is Python source run as the script. An expected text ending in ": " is only the
  // start of the answer, because the parser's own wording follows it. In the last case standard
  // error is filled before anything is printed: 300000 bytes exceed a default 64 KiB pipe, so a
  // runner that read standard output to its end first would hang with the script.
  const struct {
    const char* name;
    std::string body;
    std::string expected;
  } cases[] = {
      {"JSON followed by white space", "print('{\"output_path\": \"/o.wav\"}\\n   ')", "\"/o.wav\""},
      {"extra fields are ignored", "print(json.dumps({'extra': 1, 'output_path': '/o.wav'}))", "\"/o.wav\""},
      {"a log line before the JSON", "print('loading model'); print('{\"output_path\": \"/o.wav\"}')",
       "error: Failed to parse JSON: "},
      {"nothing printed", "", "error: Failed to parse JSON: "},
      {"JSON with trailing text", "print('{\"output_path\": \"/o.wav\"} done')", "error: Failed to parse JSON: "},
      {"a missing field", "print('{}')", "error: Failed to parse JSON: missing field `output_path`"},
      {"a mistyped field", "print('{\"output_path\": 3}')",
       "error: Failed to parse JSON: field `output_path`: invalid type: integer `3`, expected a string"},
      {"valid JSON but a failure status", "print('{\"output_path\": \"/o.wav\"}'); sys.stderr.write(' no codec\\n'); sys.exit(1)",
       "error: Python script failed: no codec"},
      {"a traceback answers its last line", "raise ValueError('the codec is missing')",
       "error: Python script failed: ValueError: the codec is missing"},
      {"a failure that says nothing answers its exit status", "sys.exit(4)", "error: Python script failed: exit status: 4"},
      {"bytes that are not UTF-8", "sys.stdout.buffer.write(b'{\"output_path\": \"/o\\xff.wav\"}')",
       "\"/o\xEF\xBF\xBD.wav\""},
      {"stderr that is not UTF-8", "sys.stderr.buffer.write(b'bad \\xfe'); sys.exit(3)",
       "error: Python script failed: bad \xEF\xBF\xBD"},
      {"standard input is empty and closed", "print(json.dumps({'output_path': repr(sys.stdin.read())}))", "\"''\""},
      {"outputs larger than a pipe holds",
       "sys.stderr.write('x' * 300000); print(json.dumps({'output_path': 'y' * 300000}))",
       "\"" + std::string(300000, 'y') + "\""},
  };
  // A new project for each case keeps one case's script and recorded arguments out of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProject project;
    project.script("backend/audio_cleaner.py", c.body);
    const std::string answer = clean_audio(project, "/in.wav", "/o.wav");
    EXPECT_EQ(answer.substr(0, c.expected.size()), c.expected);
    if (c.expected.ends_with(": ")) {
      EXPECT_GT(answer.size(), c.expected.size()) << "the parser's reason follows";
    }
  }
}

// The quotes, the $(...), the semicolon and the asterisk would all be altered or acted on by a
// shell. The empty output path must still arrive as an argument of its own, after the function
// name and the input.
TEST(ScriptRunner, PassesEachArgumentUnchangedWithoutAShell) {
  FakeProject project;
  project.script("backend/audio_cleaner.py", "print(json.dumps({'output_path': 'x'}))");
  const std::string tricky = "my file's \"name\" $(rm -rf /) ; *.wav";
  EXPECT_EQ(clean_audio(project, tricky, ""), "\"x\"");
  EXPECT_EQ(project.arguments(), Json({"clean_audio", tricky, ""}));
}

// Tells two failures apart: an interpreter that starts and then exits with an error gives "Python
// script failed", while one that cannot be executed at all gives "Failed to run Python script".
TEST(ScriptRunner, NamesWhatKeptTheScriptFromRunning) {
  FakeProject project;
  EXPECT_TRUE(clean_audio(project, "a", "b")
                  .starts_with("error: Python script failed: "))
      << "a missing script is reported by the interpreter";

  // The project's own interpreter comes first; one that cannot be executed fails to start.
  const auto interpreter = project.temp().write(project.root() / "python" / "bin" / "python3", "not a program");
  // Without an execute bit execve fails with EACCES, which is error 13; the child sends that
  // number back through its report pipe and run_child turns it into the text.
  chmod(interpreter.c_str(), 0644);
  project.script("backend/audio_cleaner.py", "print('{}')");
  EXPECT_EQ(clean_audio(project, "a", "b"),
            "error: Failed to run Python script: Permission denied (os error 13)");
}

// A script that leaves a process behind holding its output must still be answered when it exits.
// The grandchild never ends by itself: a runner that waited for it is caught by the bounded wait
// for the answer, which then ends the grandchild so that the run can finish.
TEST(ScriptRunner, AnswersWhenTheScriptExitsThoughAGrandchildHoldsItsOutput) {
  FakeProject project;
  const auto pid_file = project.root() / "grandchild.pid";
  // The sleep is started without redirection, so it inherits the script's standard output and
  // error and keeps both pipes open after the script has ended. Dumping the path as JSON gives a
  // quoted, escaped literal that Python can read.
  project.script("backend/audio_cleaner.py",
                 "import subprocess\n"
                 "held = subprocess.Popen(['sleep', '3600'])\n"
                 "open(" + Json(pid_file.string()).dump() + ", 'w').write(str(held.pid))\n"
                 "print('{\"output_path\": \"/o.wav\"}')\n");
  std::string answer;
  std::atomic<bool> answered = false;
  // The runner works on its own thread so that a call that never returns cannot block the test.
  // The flag is set after the answer is stored, and the answer itself is read only after the join.
  std::thread runner([&] {
    answer = clean_audio(project, "a", "b");
    answered = true;
  });
  // An expectation rather than an assertion: returning here would skip the kill and destroy a
  // thread that is still joinable, which terminates the program.
  EXPECT_TRUE(testing::eventually([&] { return answered.load(); }, "the answer while the grandchild still runs"));
  // Written before the script's output, so there by the time anything was answered.
  const std::string grandchild = testing::slurp(pid_file);
  if (!grandchild.empty()) kill(std::stoi(grandchild), SIGKILL);
  runner.join();
  EXPECT_FALSE(grandchild.empty()) << "the script started no grandchild";
  EXPECT_EQ(answer, "\"/o.wav\"");
}

TEST(ScriptRunner, ExitStatusText) {
  // Raw Linux wait statuses: the exit code sits in the second byte, so 2 << 8 is exit status 2;
  // the low seven bits hold a signal, and 0x80 marks a core dump. Signal 64 has no abbreviation,
  // so its text ends at the number.
  const struct {
    int wait_status;
    std::string text;
  } cases[] = {
      {0, "exit status: 0"},
      {2 << 8, "exit status: 2"},
      {SIGKILL, "signal: 9 (SIGKILL)"},
      {SIGSEGV | 0x80, "signal: 11 (SIGSEGV) (core dumped)"},
      {64, "signal: 64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(exit_status_text(c.wait_status), c.text);
    EXPECT_EQ(exited_successfully(c.wait_status), c.wait_status == 0);
  }
}

}  // namespace
}  // namespace quillcut
