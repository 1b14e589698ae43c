/*
 * Drives the close guard through scripted event sequences and compares the action it returns after
 * each one. Events are short strings that feed() turns into guard calls, so a case reads as a
 * timeline beside its expected actions. The guard numbers its asks from 1, and the numbers in the
 * events refer to those asks, which lets a case deliver a late answer or timeout for an ask that a
 * newer one has replaced.
 */
#include "app/close_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillcut {
namespace {

using Action = CloseGuard::Action;
using Answer = CloseGuard::PageAnswer;

// One event for the guard: "close" (the window is asked to close), "takes N" / "cannot N" (the page
// answers ask N), "timeout N" (ask N waited too long), "quit" (the page quits).
Action feed(CloseGuard& guard, const std::string& event) {
  // Parsed on demand, since "close" and "quit" carry no number and std::stoul would throw on them.
  // For "takes 12" the text after the space gives 12.
  const auto ask = [&] { return static_cast<unsigned>(std::stoul(event.substr(event.find(' ') + 1))); };
  if (event == "close") return guard.request();
  if (event == "quit") return guard.quit();
  if (event.starts_with("takes")) return guard.answered(ask(), Answer::TakesOver);
  if (event.starts_with("cannot")) return guard.answered(ask(), Answer::CannotAnswer);
  return guard.timed_out(ask());
}

TEST(CloseGuard, ClosesOnlyWhenThePageQuitsOrCannotBeAsked) {
  const struct {
    const char* name;
    std::vector<std::string> events;
    std::vector<Action> actions;
  } cases[] = {
      {"the page takes the request and later quits", {"close", "takes 1", "timeout 1", "quit"},
       {Action::AskPage, Action::None, Action::None, Action::Close}},
      {"the page takes the request and its user cancels", {"close", "takes 1", "timeout 1"},
       {Action::AskPage, Action::None, Action::None}},
      {"no handler in the page", {"close", "cannot 1"}, {Action::AskPage, Action::Close}},
      {"a page that does not answer in time", {"close", "timeout 1", "takes 1"},
       {Action::AskPage, Action::Close, Action::None}},
      {"asked again: the earlier ask's timeout is stale", {"close", "close", "timeout 1", "takes 2", "timeout 2"},
       {Action::AskPage, Action::AskPage, Action::None, Action::None, Action::None}},
      {"asked again: a stale failure changes nothing", {"close", "close", "cannot 1", "cannot 2"},
       {Action::AskPage, Action::AskPage, Action::None, Action::Close}},
      {"the page quits while still being asked", {"close", "quit", "takes 1", "timeout 1", "close"},
       {Action::AskPage, Action::Close, Action::None, Action::None, Action::None}},
      {"quit without a request, and only once", {"quit", "quit"}, {Action::Close, Action::None}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh guard for each case restarts the ask numbers at 1 and forgets an earlier quit.
    CloseGuard guard;
    std::vector<Action> actions;
    // One action is recorded per event, None included, so both lists must match in length and
    // order.
    for (const auto& event : c.events) actions.push_back(feed(guard, event));
    EXPECT_EQ(actions, c.actions);
  }
}

}  // namespace
}  // namespace quillcut
