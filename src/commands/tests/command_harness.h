#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/tests/waiting.h"
#include "commands/catalogue.h"
#include "commands/dispatcher.h"
#include "paths/tests/fake_project.h"

namespace quillcut::testing {

// Dispatches one call and runs the main loop until it is answered: the answer's JSON, or
// "error: " and the error text. What the reply writes to is shared with it, so that an answer that
// comes after the test gave up on it lands nowhere harmful.
inline std::string call(const Dispatcher& dispatcher, const Args& args) {
  struct Answers {
    std::optional<std::string> first;
    int count = 0;
  };
  const auto answers = std::make_shared<Answers>();
  dispatcher.dispatch(args, [answers](Answer a) {
    ++answers->count;
    if (!answers->first) answers->first = a ? a->dump() : "error: " + a.error();
  });
  const auto answered = run_loop_until([&] { return answers->first.has_value(); }, "the answer to " + args.command());
  if (!answered) {
    ADD_FAILURE() << answered.message();
    return "error: no answer";
  }
  EXPECT_EQ(answers->count, 1);
  return *answers->first;
}

// Calls one command of the real catalogue in the fake project, as the interface would.
inline std::string call(const FakeProject& project, const std::string& command, Json args) {
  std::filesystem::remove(project.root() / "argv.json");
  const Dispatcher dispatcher(host_catalogue(project.surroundings()));
  return call(dispatcher, Args(command, std::move(args)));
}

}  // namespace quillcut::testing
