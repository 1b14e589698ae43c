/*
 * Runs the built host binary as a separate process and checks what a caller sees: exit status,
 * standard output, standard error and the key file left behind. The fixture gives each test its
 * own temporary folders, and commands go through `host` and `run`, which hands the finished
 * process back as a `ChildExit`. Where a Secret Service is needed, a shell script inside a private
 * session bus makes several host runs in a row. The last test spawns the host directly, because it
 * has to kill it midway.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <spawn.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

#include "base/tests/waiting.h"
#include "commands/tests/command_harness.h"
#include "processing/child_process.h"
#include "storage/key_protection.h"

namespace quillcut {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The real host binary, run as `quillcut --command NAME JSON` in a clean environment of
// temporary folders, with no session bus unless the test starts one.
class CommandLine : public ::testing::Test {
 protected:
  // The data folder is made ahead so that a test can place a key file in it before the host first
  // runs. The runtime folder gets mode 0700 because the XDG rules want it closed to other users.
  CommandLine() {
    fs::create_directories(data_dir());
    fs::create_directories(temp_.path() / "run");
    chmod((temp_.path() / "run").c_str(), 0700);
  }

  // Must match the folder the host derives from the XDG_DATA_HOME that `run` sets, or the key file
  // checks would look in the wrong place.
  fs::path data_dir() const { return temp_.path() / "data" / "com.quillcut.app"; }

  // `env -i` with the temporary folders, then `program`.
  ChildExit run(std::vector<std::string> program, const std::vector<std::string>& extra_variables = {}) const {
    std::vector<std::string> argv{"/usr/bin/env",
                                  "-i",
                                  "PATH=/usr/local/bin:/usr/bin:/bin",
                                  "HOME=" + (temp_.path() / "home").string(),
                                  "XDG_DATA_HOME=" + (temp_.path() / "data").string(),
                                  "XDG_RUNTIME_DIR=" + (temp_.path() / "run").string()};
    // `env` reads NAME=VALUE words up to the first word without an equals sign and runs that one,
    // so extra variables have to come before the program.
    argv.insert(argv.end(), extra_variables.begin(), extra_variables.end());
    argv.insert(argv.end(), program.begin(), program.end());
    auto exit = run_child(argv);
    EXPECT_TRUE(exit) << exit.error();
    // A program that could not be run is recorded as a failure above; the empty result just lets
    // the caller's own checks go on.
    return exit ? exit.value() : ChildExit{};
  }

  // The JSON travels as a single argument with no shell between, so its quotes and spaces need no
  // escaping.
  ChildExit host(const std::string& command, const Json& args, const std::vector<std::string>& variables = {}) const {
    return run({QUILLCUT_BINARY, "--command", command, args.dump()}, variables);
  }

  TempDir temp_;
};

TEST_F(CommandLine, AnswersOnStandardOutputAndFailsOnStandardError) {
  const fs::path root = temp_.path() / "root";
  temp_.write(root / "backend" / "caption_generator.py",
              "import sys\nprint('{\"output_path\": \"' + sys.argv[3] + '\"}')\n");
  const std::string variable = std::string(paths::kResourceDirVariable) + "=" + root.string();

  const auto saved = host("save_captions", {{"content", "1\n"}, {"outputPath", "/c.srt"}}, {variable});
  EXPECT_EQ(WEXITSTATUS(saved.wait_status), 0);
  EXPECT_EQ(saved.out, "\"/c.srt\"\n");

  // Without `outputPath` the reason goes to standard error and standard output stays empty, so a
  // caller never mistakes it for an answer.
  const auto refused = host("save_captions", {{"content", "1\n"}}, {variable});
  EXPECT_EQ(WEXITSTATUS(refused.wait_status), 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("command save_captions missing required key outputPath\n"), std::string::npos);
}

TEST_F(CommandLine, LogsTheInterfacesErrorAsOneRecord) {
  const auto logged = host("log_error", {{"message", "boom"}, {"stack", "at x"}, {"componentStack", ""}});
  EXPECT_EQ(logged.out, "null\n");
  // An empty component stack still leaves its label, hence the space before the line end.
  EXPECT_NE(logged.err.find("ERROR app_lib] [Frontend Error] boom \u2014 Stack: at x \u2014 Component: \n"),
            std::string::npos)
      << logged.err;
}

TEST_F(CommandLine, HidesTheAccessTokenInTheInterfacesErrors) {
  // The address appears in both the message and the stack, so the search for the token covers both
  // fields. The path before it must survive.
  const std::string address = "http://127.0.0.1:8000/file?path=%2Fa.mp4&token=s3cret";
  const auto logged = host("log_error", {{"message", "cannot play " + address}, {"stack", "at " + address}, {"componentStack", ""}});
  EXPECT_EQ(logged.err.find("s3cret"), std::string::npos) << logged.err;
  EXPECT_NE(logged.err.find("cannot play http://127.0.0.1:8000/file?path=%2Fa.mp4&token=[redacted] \u2014 Stack: at "),
            std::string::npos)
      << logged.err;
}

// With no session bus the key goes to a file only the user can read, and stays for the next run.
TEST_F(CommandLine, KeepsTheKeyInAPrivateFileWithoutASecretService) {
  const auto sealed = host("encrypt_string", {{"data", "sk-secret"}});
  ASSERT_EQ(WEXITSTATUS(sealed.wait_status), 0) << sealed.err;
  // Standard output holds a JSON string; kept as `Json`, it can go back unchanged as the argument
  // for decryption.
  const Json protected_text = Json::parse(sealed.out);
  EXPECT_TRUE(protected_text.get<std::string>().starts_with("v1:"));

  struct stat info {};
  ASSERT_EQ(stat((data_dir() / "protection.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_EQ(host("decrypt_string", {{"encrypted", protected_text}}).out, "\"sk-secret\"\n");
  // With its key gone, the text must be refused with a reason.
  fs::remove(data_dir() / "protection.key");
  EXPECT_NE(host("decrypt_string", {{"encrypted", protected_text}}).err.find("decrypt error: there is no protection key"),
            std::string::npos);
}

// Against a real Secret Service: a private session bus with an unlocked keyring.
TEST_F(CommandLine, KeepsTheKeyInTheSecretService) {
  // `$1` is the host binary, since the word `sh` after the script fills `$0`. Exit codes 10 to 12
  // tell which step failed. `$sealed` already carries its JSON quotes, so it is placed in the
  // object bare. The last line counts the stored key's characters: 32 bytes at two digits each
  // give 64.
  const std::string script =
      "printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 10\n"
      "sealed=$(\"$1\" --command encrypt_string '{\"data\":\"sk-secret\"}' 2>/dev/null) || exit 11\n"
      "\"$1\" --command decrypt_string \"{\\\"encrypted\\\":$sealed}\" 2>/dev/null || exit 12\n"
      "secret-tool lookup purpose protection-key | wc -c\n";
  const auto session = run({"dbus-run-session", "--", "sh", "-c", script, "sh", QUILLCUT_BINARY});
  EXPECT_EQ(session.wait_status, 0) << session.err;
  EXPECT_EQ(session.out, "\"sk-secret\"\n64\n") << "the key is 32 bytes in hexadecimal";
  EXPECT_FALSE(fs::exists(data_dir() / "protection.key"));
}

// The Secret Service goes away for a while and comes back: no second key is made meanwhile, and
// the API key protected before stays readable.
TEST_F(CommandLine, NeverMakesASecondKeyWhileTheSecretServiceIsAway) {
  // `away` points a single host run at a bus that does not exist. Its redirections send standard
  // error into the pipe and drop standard output, in that order, and `tail` keeps the last line.
  // The first encryption must precede it, so that a key is already held by the service.
  const std::string script =
      "printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 10\n"
      "host=$1\n"
      "one=$(\"$host\" --command encrypt_string '{\"data\":\"sk-one\"}' 2>/dev/null) || exit 11\n"
      "away() { DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \"$host\" \"$@\" 2>&1 >/dev/null | tail -1; }\n"
      "away --command encrypt_string '{\"data\":\"sk-two\"}'\n"
      "away --command decrypt_string \"{\\\"encrypted\\\":$one}\"\n"
      "\"$1\" --command decrypt_string \"{\\\"encrypted\\\":$one}\" 2>/dev/null\n";
  const auto session = run({"dbus-run-session", "--", "sh", "-c", script, "sh", QUILLCUT_BINARY});
  ASSERT_EQ(session.wait_status, 0) << session.err;
  const std::string away = "the Secret Service that holds the protection key does not answer: ";
  // One line per step, in the script's order: encrypting while away, decrypting while away,
  // decrypting once back.
  std::istringstream lines(session.out);
  std::string encrypted_away, decrypted_away, decrypted_back;
  std::getline(lines, encrypted_away);
  std::getline(lines, decrypted_away);
  std::getline(lines, decrypted_back);
  EXPECT_TRUE(encrypted_away.starts_with("Failed to obtain the protection key: " + away)) << encrypted_away;
  EXPECT_TRUE(decrypted_away.starts_with("decrypt error: " + away)) << decrypted_away;
  EXPECT_EQ(decrypted_back, "\"sk-one\"");
  EXPECT_FALSE(fs::exists(data_dir() / "protection.key")) << "a second key was made";
}

// A key file made while the Secret Service did not answer (as older versions did) still
// decrypts what it protected once the Secret Service is back; a key file others could read is
// made private.
TEST_F(CommandLine, DecryptsWithEveryKeyItKnowsAndMakesTheKeyFilePrivate) {
  ProtectionKey file_key{};
  file_key.fill(7);
  std::string hex;
  // Each byte of value 7 is written as "07", the hexadecimal form of the key the text below is
  // sealed with.
  for (std::size_t i = 0; i < file_key.size(); ++i) hex += "07";
  temp_.write(data_dir() / "protection.key", hex);
  chmod((data_dir() / "protection.key").c_str(), 0644);
  const std::string sealed = protect(file_key, "sk-meanwhile").value();

  // The encryption comes first so the host has already used the Secret Service when it meets a
  // text sealed with the file's key. The arguments arrive as `$2`, which spares quoting them
  // inside the script.
  const std::string script =
      "printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 10\n"
      "\"$1\" --command encrypt_string '{\"data\":\"sk-now\"}' >/dev/null 2>&1 || exit 11\n"
      "\"$1\" --command decrypt_string \"$2\" 2>/dev/null\n";
  const std::string args = Json{{"encrypted", sealed}}.dump();
  const auto session = run({"dbus-run-session", "--", "sh", "-c", script, "sh", QUILLCUT_BINARY, args});
  EXPECT_EQ(session.out, "\"sk-meanwhile\"\n") << session.err;
  struct stat info {};
  ASSERT_EQ(stat((data_dir() / "protection.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A value nested 50,000 deep once overflowed the stack when it was written for the script.
TEST_F(CommandLine, RefusesArgumentsNestedTooDeepWithASentence) {
  // Built as text and passed through `run`, because a `Json` this deep would recurse in the test
  // itself. The 100,000 brackets still fit Linux's limit of 128 KiB for one argument.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  const auto refused = run({QUILLCUT_BINARY, "--command", "export_stream_copy",
                            R"({"inputPath": "/a.mp4", "outputPath": "/b.mp4", "keepSegments": )" + deep + "}"});
  EXPECT_EQ(WEXITSTATUS(refused.wait_status), 1);
  EXPECT_NE(refused.err.find("Failed to parse JSON: the value is nested deeper than 64 levels\n"), std::string::npos)
      << refused.err.substr(0, 400);
}

// A process that is gone, or a zombie nobody reaped, no longer runs.
bool running(pid_t pid) {
  const std::string stat = testing::slurp("/proc/" + std::to_string(pid) + "/stat");
  // The state letter follows the process name, which stands in parentheses and may contain some
  // itself, so the last ") " is sought: in "42 (a) b) S 1" it leads to `S`.
  const auto state = stat.rfind(") ");
  return state != std::string::npos && stat[state + 2] != 'Z';
}

TEST_F(CommandLine, AScriptDiesWithAHostThatIsKilled) {
  const fs::path root = temp_.path() / "root";
  const fs::path pid_file = temp_.path() / "script.pid";
  // A script that never ends by itself: only the host's end can end it.
  temp_.write(root / "backend" / "audio_cleaner.py",
              "import os, time\nopen(" + Json(pid_file.string()).dump() + ", 'w').write(str(os.getpid()))\n"
              "time.sleep(3600)\n");
  const std::string variable = std::string(paths::kResourceDirVariable) + "=" + root.string();
  const std::string args = Json{{"inputPath", "a"}, {"outputPath", "b"}}.dump();
  // Spawned without `run`, which returns after the process has ended. `env` replaces itself with
  // the host, so the spawned pid is the host's own and the kill below reaches it.
  std::vector<std::string> argv{"/usr/bin/env", variable, QUILLCUT_BINARY, "--command", "clean_audio", args};
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  pid_t host_pid = 0;
  ASSERT_EQ(posix_spawn(&host_pid, raw[0], nullptr, nullptr, raw.data(), environ), 0);

  // Opening the file creates it empty before the pid is written, so the wait is for content, not
  // existence.
  ASSERT_TRUE(testing::eventually([&] { return !testing::slurp(pid_file).empty(); }, "the script to start"));
  const pid_t script = std::stoi(testing::slurp(pid_file));
  // SIGKILL cannot be caught, so no cleanup in the host can be what ends the script.
  kill(host_pid, SIGKILL);
  waitpid(host_pid, nullptr, 0);
  EXPECT_TRUE(testing::eventually([&] { return !running(script); }, "the script to end with its host"));
  // If the expectation failed, this keeps the script from sleeping on for the rest of its hour.
  if (running(script)) kill(script, SIGKILL);
}

}  // namespace
}  // namespace quillcut
