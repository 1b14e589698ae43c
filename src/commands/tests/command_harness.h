#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "paths/tests/fake_project.h"

namespace quillcut::testing {

// Dispatches one call and runs the main loop until it is answered: the answer's JSON, or
// "error: " and the error text.
inline std::string call(const Dispatcher& dispatcher, const Args& args) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::optional<std::string> answer;
  int answers = 0;
  dispatcher.dispatch(args, [&](Answer a) {
    ++answers;
    answer = a ? a->dump() : "error: " + a.error();
    g_main_loop_quit(loop);
  });
  if (!answer) g_main_loop_run(loop);
  g_main_loop_unref(loop);
  EXPECT_EQ(answers, 1);
  return *answer;
}

// Calls one command of the real catalogue in the fake project, as the interface would.
inline std::string call(const FakeProject& project, const std::string& command, Json args) {
  std::filesystem::remove(project.root() / "argv.json");
  const Dispatcher dispatcher(host_catalogue(project.surroundings()));
  return call(dispatcher, Args(command, std::move(args)));
}

}  // namespace quillcut::testing
