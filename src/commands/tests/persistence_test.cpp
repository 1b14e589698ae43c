/*
 * Runs the commands for the autosave, the recent projects, the projects folder, the service token
 * and the error log, and compares the text that comes back. Each test has a FakeProject of its own
 * and brings about failures by changing its files and variables. Saved state lies in files under
 * the project's folders, so one call sees what an earlier one wrote. A text sent in pieces is
 * different: its pieces are gathered in the catalogue, so they must all go through the same
 * dispatcher.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include "commands/tests/command_harness.h"
#include "base/identity.h"

namespace quillcut {
namespace {

namespace fs = std::filesystem;
using testing::FakeProject;
using testing::slurp;

// The steps are one sequence, each resting on the state left by those before it. Deleting an
// autosave that is not there is no error, and reading one answers null. Piece 0 drops whatever was
// begun: after "half", the pieces "new" and "er" give "newer". A refused piece drops it too: once
// piece 2 has been refused after "x", piece 1 no longer has a beginning to join.
TEST(Autosave, WritesReadsAndDeletes) {
  FakeProject project;
  const struct {
    const char* command;
    Json args;
    // JSON text, so a saved text comes back quoted and escaped, or "error: " followed by the
    // message.
    std::string answer;
  } steps[] = {
      {"read_autosave", Json::object(), "null"},
      {"delete_autosave", Json::object(), "null"},
      {"write_autosave", {{"data", "{\"v\":1}"}}, "null"},
      {"read_autosave", Json::object(), "\"{\\\"v\\\":1}\""},
      {"write_autosave", {{"data", ""}}, "null"},
      {"read_autosave", Json::object(), "\"\""},
      {"delete_autosave", Json::object(), "null"},
      {"delete_autosave", Json::object(), "null"},
      {"read_autosave", Json::object(), "null"},
      {"write_autosave", Json::object(), "error: command write_autosave missing required key data"},
      // Until its last piece is in, a text sent in pieces leaves the previous autosave as it was; a
      // piece without those before it (a page that started again midway) is refused and writes nothing.
      {"write_autosave", {{"data", "old"}}, "null"},
      {"write_autosave", {{"data", "{\"a\":"}, {"piece", 0}, {"more", true}}, "null"},
      {"write_autosave", {{"data", "[1,"}, {"piece", 1}, {"more", true}}, "null"},
      {"read_autosave", Json::object(), "\"old\""},
      {"write_autosave", {{"data", "2]}"}, {"piece", 2}}, "null"},
      {"read_autosave", Json::object(), "\"{\\\"a\\\":[1,2]}\""},
      {"write_autosave", {{"data", "half"}, {"piece", 0}, {"more", true}}, "null"},
      {"write_autosave", {{"data", "new"}, {"piece", 0}, {"more", true}}, "null"},
      {"write_autosave", {{"data", "er"}, {"piece", 1}}, "null"},
      {"read_autosave", Json::object(), "\"newer\""},
      {"write_autosave", {{"data", "lost"}, {"piece", 1}},
       "error: Failed to write autosave: piece 1 came without the pieces before it"},
      {"write_autosave", {{"data", "x"}, {"piece", 0}, {"more", true}}, "null"},
      {"write_autosave", {{"data", "z"}, {"piece", 2}},
       "error: Failed to write autosave: piece 2 came without the pieces before it"},
      {"write_autosave", {{"data", "y"}, {"piece", 1}},
       "error: Failed to write autosave: piece 1 came without the pieces before it"},
      {"read_autosave", Json::object(), "\"newer\""},
  };
  // One catalogue for every step, as one window has: the pieces of a text are kept in it.
  const Dispatcher dispatcher(host_catalogue(project.surroundings()));
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.command) + " " + step.args.dump());
    EXPECT_EQ(testing::call(dispatcher, Args(step.command, step.args)), step.answer);
  }
}

TEST(Autosave, NamesWhatWentWrong) {
  FakeProject project;
  // The byte C3 opens a two-byte UTF-8 sequence, but a space follows it, so the file is not valid
  // UTF-8 and cannot be answered as text.
  project.temp().write(project.data_dir() / "autosave.json", "caf\xC3 broken");
  EXPECT_TRUE(call(project, "read_autosave", Json::object()).starts_with("error: Failed to read autosave: "));

  fs::remove(project.data_dir() / "autosave.json");
  // A folder that is not empty now stands at the autosave's own path: no file can take its place,
  // and a plain remove fails on it.
  fs::create_directories(project.data_dir() / "autosave.json" / "inside");
  EXPECT_TRUE(call(project, "write_autosave", {{"data", "x"}}).starts_with("error: Failed to write autosave: "));
  EXPECT_TRUE(call(project, "delete_autosave", Json::object()).starts_with("error: Failed to delete autosave: "));

  // With both variables gone there is nothing to derive the data folder from, so the commands fail
  // before they reach a file.
  project.set_variable("XDG_DATA_HOME", std::nullopt);
  project.set_variable("HOME", std::nullopt);
  for (const char* command : {"read_autosave", "delete_autosave"}) {
    EXPECT_TRUE(call(project, command, Json::object()).starts_with("error: No app data directory: ")) << command;
  }
}

// A write that stops midway (here: the file-size limit, as a full disk would) must leave
// the previous autosave whole.
TEST(Autosave, AFailedWriteKeepsThePreviousAutosave) {
  FakeProject project;
  ASSERT_EQ(call(project, "write_autosave", {{"data", "previous autosave"}}), "null");

  // The limit holds for the whole process, so the old one is kept to be put back.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default this signal ends the process. Ignored, it lets the write past the limit fail with
  // EFBIG, whose text is "File too large".
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, because an unprivileged process may raise that again up to the
  // hard limit. Eight bytes are far fewer than the 4096 written below.
  small.rlim_cur = 8;
  setrlimit(RLIMIT_FSIZE, &small);
  const std::string answer = call(project, "write_autosave", {{"data", std::string(4096, 'n')}});
  // Restored before the first expectation, so that nothing the test run itself writes to a file is
  // cut short.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_EQ(answer, "error: Failed to write autosave: File too large");
  EXPECT_EQ(call(project, "read_autosave", Json::object()), "\"previous autosave\"");
  // Counts the entries of the data folder, {} being the end iterator; the one left is the autosave
  // itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(project.data_dir()), {}), 1) << "no temporary file is left";
}

TEST(RecentProjects, KeepTheNewestTenOnceEachAndSayWhichAreGone) {
  FakeProject project;
  // Creates the file as well as naming it. A second call with the same number gives the same path
  // and creates the file again if it was gone.
  const auto made = [&](int i) {
    const auto path = project.data_dir() / ("show " + std::to_string(i) + ".ruro");
    project.temp().write(path, "{}");
    return path.string();
  };
  const auto paths_of = [](const std::string& answer) {
    std::vector<std::string> paths;
    for (const Json& entry : Json::parse(answer)) paths.push_back(entry["path"].get<std::string>());
    return paths;
  };
  EXPECT_EQ(call(project, "recent_projects", Json::object()), "[]");
  // Eleven different paths against a limit of ten: the list ends as 11 down to 2, and 1 has
  // dropped out.
  for (int i = 1; i <= 11; ++i) call(project, "note_recent_project", {{"path", made(i)}});
  // Noting 5 again moves it instead of adding it, so the list is now 5, 11, 10 and so on, still
  // ten long.
  const std::string again = call(project, "note_recent_project", {{"path", made(5)}});
  const auto listed = paths_of(again);
  ASSERT_EQ(listed.size(), 10u);
  EXPECT_EQ(listed.front(), made(5));
  EXPECT_EQ(listed[1], made(11));
  EXPECT_EQ(std::count(listed.begin(), listed.end(), made(5)), 1);
  EXPECT_EQ(std::find(listed.begin(), listed.end(), made(1)), listed.end()) << "the oldest goes";

  // The file was there when its path was noted, so the false below shows that existence is looked
  // up when the list is read.
  fs::remove(made(11));
  const Json entries = Json::parse(call(project, "recent_projects", Json::object()));
  EXPECT_EQ(entries[0]["exists"], true);
  EXPECT_EQ(entries[1]["exists"], false);
}

TEST(RecentProjects, AnUnreadableListStartsAfresh) {
  FakeProject project;
  // In turn: no JSON at all, an object where a list belongs, a list without one usable path, and
  // bytes that are not UTF-8.
  for (const char* content : {"not json", "{\"a\": 1}", "[1, null, \"\"]", "caf\xC3 broken"}) {
    SCOPED_TRACE(content);
    project.temp().write(project.data_dir() / "recent-projects.json", content);
    EXPECT_EQ(call(project, "recent_projects", Json::object()), "[]");
  }
  // This file is never created, yet its path is listed, with exists false. The note also has to
  // get past the unreadable list the loop left on disk.
  const std::string path = (project.data_dir() / "a.ruro").string();
  EXPECT_EQ(call(project, "note_recent_project", {{"path", path}}),
            Json::array({{{"path", path}, {"exists", false}}}).dump());
  EXPECT_EQ(call(project, "note_recent_project", Json::object()),
            "error: command note_recent_project missing required key path");
}

TEST(ProjectsDirectory, IsCreatedOnceUnderTheProjectRoot) {
  FakeProject project;
  const std::string expected = Json((project.root() / "Projects").string()).dump();
  EXPECT_EQ(call(project, "get_projects_directory", Json::object()), expected);
  ASSERT_TRUE(fs::is_directory(project.root() / "Projects"));
  // A marker: if the second call made the folder anew or emptied it, this file would be lost.
  project.temp().write(project.root() / "Projects" / "a.ruro", "kept");
  EXPECT_EQ(call(project, "get_projects_directory", Json::object()), expected);
  EXPECT_EQ(slurp(project.root() / "Projects" / "a.ruro"), "kept");

  // A folder cannot be created beneath a plain file, so making this path the project root forces
  // the failure.
  project.temp().write(project.root() / "blocked", "a file");
  project.set_variable(paths::kResourceDirVariable, (project.root() / "blocked").string());
  EXPECT_TRUE(call(project, "get_projects_directory", Json::object())
                  .starts_with("error: Failed to create Projects directory: "));
}

// One project serves for all three calls, so each answer must follow the variable as it stands at
// that moment.
TEST(ServiceToken, IsTheOneGivenInTheEnvironmentOrNull) {
  FakeProject project;
  project.set_variable(kServiceTokenVariable, std::nullopt);
  EXPECT_EQ(call(project, "get_service_token", Json::object()), "null");
  project.set_variable(kServiceTokenVariable, "");
  EXPECT_EQ(call(project, "get_service_token", Json::object()), "null");
  project.set_variable(kServiceTokenVariable, "t0k3n");
  EXPECT_EQ(call(project, "get_service_token", Json::object()), "\"t0k3n\"");
}

// The stack fields must be present but may be empty: leaving componentStack out is an error, while
// an empty text is accepted.
TEST(LogError, AnswersNullEvenWithEmptyStacks) {
  FakeProject project;
  EXPECT_EQ(call(project, "log_error", {{"message", "boom"}, {"stack", ""}, {"componentStack", ""}}), "null");
  EXPECT_EQ(call(project, "log_error", {{"message", "boom"}, {"stack", ""}}),
            "error: command log_error missing required key componentStack");
}

}  // namespace
}  // namespace quillcut
